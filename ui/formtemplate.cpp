#include "openers.h"

// Placeholder until the window is built.
TChildForm* OpenFormTemplate() { return nullptr; }
