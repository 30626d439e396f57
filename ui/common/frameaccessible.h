#pragma once
// What a screen reader hears of the frame and its windows where Qt's own
// accessibility says too much or too little, with nothing on screen changed.
// Orca takes every "frame" for a window of its own, and when the frame takes
// the keys back from a menu it speaks the frame's name again unless the
// focus lies in no such window; and it speaks an unnamed "layered pane" by
// its role. So:
//  - the client area, each child's holder, the plain panels (QFrame, which Qt
//    calls a "frame") and the stacked plots are plain containers, unheard;
//  - each child window (TChildForm) is a layered pane named by its caption:
//    Orca speaks that name alone as the focus enters the window;
//  - a menu item with a `spokenName` property is read by it instead of its
//    caption (the captions' leading "- ").
// Install() makes Qt use these for every such object; safe to call again.

namespace frameaccessible {

// The property that carries the spoken name of a menu item.
inline constexpr const char* SpokenName = "spokenName";

void Install();

} // namespace frameaccessible
