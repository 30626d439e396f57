#include "openers.h"

// Placeholder until the window is built.
TChildForm* OpenFormCifra() { return nullptr; }
