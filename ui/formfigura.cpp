#include "openers.h"

// Placeholder until the window is built.
TChildForm* OpenFormFigura() { return nullptr; }
