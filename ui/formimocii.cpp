#include "openers.h"

// Placeholder until the window is built.
TChildForm* OpenFormImocii() { return nullptr; }
