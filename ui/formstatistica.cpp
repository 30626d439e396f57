#include "openers.h"

// Placeholder until the window is built.
TChildForm* OpenFormStatistica() { return nullptr; }
