#include "ui/exercises/optionkeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

QRect PlaceIn(const QWidget* window, const QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

bool IsTab(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool IsBackward(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
}

} // namespace

bool ClickOnEnter(QAbstractButton* button, const QKeyEvent* key)
{
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (!key->isAutoRepeat())
        button->click();
    return true;
}

TOptionKeys::TOptionKeys(QWidget* window, const QList<QAbstractButton*>& options)
    : QObject(window), FWindow(window), FOrder(options)
{
    std::stable_sort(FOrder.begin(), FOrder.end(), [window](const QAbstractButton* a, const QAbstractButton* b) {
        const QPoint pa = PlaceIn(window, a).topLeft(), pb = PlaceIn(window, b).topLeft();
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    for (qsizetype i = 0; i < FOrder.size(); ++i)
        for (qsizetype j = i + 1; j < FOrder.size(); ++j)
            FOverlap = FOverlap || PlaceIn(window, FOrder[i]).intersects(PlaceIn(window, FOrder[j]));
    FWindow->installEventFilter(this);
    // As a subwindow shows, Qt hands the focus to its first focusable child
    // for a moment, and a screen reader would speak that option's name. So
    // the options take the Tab focus only once the window is up.
    for (QAbstractButton* b : FOrder) {
        b->installEventFilter(this);
        b->setFocusPolicy(Qt::NoFocus);
    }
}

QAbstractButton* TOptionKeys::Neighbour(QAbstractButton* from, int key) const
{
    const qsizetype at = FOrder.indexOf(from);
    if (at < 0)
        return from;
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    if (FOverlap) {
        const qsizetype n = FOrder.size();
        return FOrder[(at + (forward ? 1 : n - 1)) % n];
    }
    // The nearest centre that lies beyond this one in the key's direction;
    // a step aside counts twice a step ahead, so a row or column is kept
    // where it can be. Of equals, the first in reading order.
    // At the edge the key goes round, as it does on the colour heap: to the
    // far end of the same row or column, or where that holds no other
    // option, to the next in reading order.
    const bool across = key == Qt::Key_Left || key == Qt::Key_Right;
    const QPoint here = PlaceIn(FWindow, from).center();
    QAbstractButton* best = nullptr;
    QAbstractButton* round = nullptr;
    int bestScore = std::numeric_limits<int>::max();
    int roundScore = std::numeric_limits<int>::max();
    for (QAbstractButton* b : FOrder) {
        const QPoint d = PlaceIn(FWindow, b).center() - here;
        const int ahead = (across ? d.x() : d.y()) * (forward ? 1 : -1);
        const int aside = std::abs(across ? d.y() : d.x());
        if (b == from || ahead == 0)
            continue;
        if (ahead > 0) {
            if (const int score = ahead + 2 * aside; score < bestScore) {
                best = b;
                bestScore = score;
            }
        } else if (const int score = 2 * aside + ahead; score < roundScore) {   // farthest back
            round = b;
            roundScore = score;
        }
    }
    if (best)
        return best;
    if (round)
        return round;
    const qsizetype n = FOrder.size();
    return FOrder[(at + (forward ? 1 : n - 1)) % n];
}

bool TOptionKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FWindow && event->type() == QEvent::Show && !FShown) {
        FShown = true;
        QTimer::singleShot(0, this, [this] {
            for (QAbstractButton* b : FOrder)
                b->setFocusPolicy(Qt::TabFocus);
        });
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::FocusReason reason = IsBackward(key) ? Qt::BacktabFocusReason : Qt::TabFocusReason;

    if (watched == FWindow) {
        // Only while the window itself holds the focus: keys an option
        // leaves unused reach the window too.
        if (!IsTab(key) || QApplication::focusWidget() != FWindow || FOrder.isEmpty())
            return false;
        (FLast ? FLast.data() : FOrder.first())->setFocus(reason);
        return true;
    }

    auto* b = qobject_cast<QAbstractButton*>(watched);
    if (!b || !FOrder.contains(b))
        return false;
    if (IsTab(key)) {
        FLast = b;
        FWindow->setFocus(reason);
        return true;
    }
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (QAbstractButton* next = Neighbour(b, key->key()); next != b)
            next->setFocus(key->key() == Qt::Key_Left || key->key() == Qt::Key_Up ? Qt::BacktabFocusReason
                                                                                  : Qt::TabFocusReason);
        return true;
    default:
        return ClickOnEnter(b, key);
    }
}
