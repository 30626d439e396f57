#include "openers.h"

// Placeholder until the window is built.
TChildForm* OpenFormSerajaCarta() { return nullptr; }
