#include "pictures.h"

// Placeholder until the pictures are drawn.
void AddTitlePictures(TPictureSet&) {}
