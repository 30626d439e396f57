#pragma once
// The keyboard of a window's picture buttons, added so that the exercises can
// be played without a mouse; nothing of it shows until a key is used.
//
// The buttons are one stop of the Tab chain: Tab or Shift+Tab on the window
// enters the group at the option it was left at (at first the first in reading
// order: top to bottom, then left to right), and on an option leaves the group
// for the window itself, so that no option is marked any more. The arrow keys
// move to the nearest option in their direction and at the edge go round, to
// the far end of the row or column (to the next in reading order where the
// row or column holds no other); where buttons overlap, like the colour heap,
// place says little, so they run along the reading order instead, round in
// both directions. Space answers as a click does, when the
// key is released; Enter answers when it is pressed. A held key answers once.

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QKeyEvent;
class QWidget;

// A plain push button ignores Enter outside a dialog; an option answers to
// it as to a click, once per press (a held key answers once). True when
// `key` is Return or Enter, which the caller then consumes.
bool ClickOnEnter(QAbstractButton* button, const QKeyEvent* key);

class TOptionKeys : public QObject
{
    Q_OBJECT
public:
    // `window`: the window the buttons lie in, which holds the focus while
    // no option does. Installs itself on the window and on every button.
    TOptionKeys(QWidget* window, const QList<QAbstractButton*>& options);

    // The options in reading order, where Tab enters the group.
    const QList<QAbstractButton*>& ReadingOrder() const { return FOrder; }
    // Whether the arrows follow the reading order (the buttons overlap).
    bool ArrowsFollowReadingOrder() const { return FOverlap; }
    // The option the arrow key `key` moves to from `from`; `from` itself
    // when it is the only option.
    QAbstractButton* Neighbour(QAbstractButton* from, int key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* FWindow;
    QList<QAbstractButton*> FOrder;
    bool FOverlap = false;
    QPointer<QAbstractButton> FLast;   // the option the group was left at
    bool FShown = false;
};
