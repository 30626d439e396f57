#include "openers.h"

// Placeholder until the window is built.
TChildForm* OpenFormCveta() { return nullptr; }
