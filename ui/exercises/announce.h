#pragma once
// Words for a screen reader to speak at once, without moving the keyboard
// focus or changing anything on screen.
//
// Qt 6.4 has no announcement event of its own, and its AT-SPI bridge sends a
// changed name or description without the new words, which Orca then cannot
// speak. What Orca does speak, once and at once, is a notification that
// appears; inside a status bar it adds no word of its own ("notification").
// So each top-level window holds an empty, zero-sized status bar with one
// notification in it, named with the words and shown and hidden again at once.
// Orca also keeps them in its list of notifications.

class QString;
class QWidget;

// Speaks `text` from `from`'s top-level window.
void Announce(QWidget* from, const QString& text);

// The notification of `window`'s status bar, made on first use: what Announce
// shows. For the tests.
QWidget* AnnouncementOf(QWidget* window);
