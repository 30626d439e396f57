#pragma once
// What every child window of the frame shares: a caption, a design size, an
// optional single menu item that the frame shows alone while the child exists,
// and a deferred release.

#include <QSize>
#include <QWidget>

class QAction;

class TChildForm : public QWidget
{
    Q_OBJECT
public:
    TChildForm(const QString& caption, QSize designSize, QWidget* parent = nullptr);

    // The child's own menu item, or null for a child without a menu.
    QAction* MenuItem() const { return FMenuItem; }
    QSize DesignSize() const { return FDesignSize; }

    // Destroys the window (and its frame) once control is back in the event
    // loop; a second request does nothing.
    void Release();
    bool Releasing() const { return FReleasing; }

protected:
    // Creates the single menu item (object name "N1") and returns it.
    QAction* SetMenuItem(const QString& caption);
    QSize sizeHint() const override { return FDesignSize; }

private:
    QAction* FMenuItem = nullptr;
    QSize FDesignSize;
    bool FReleasing = false;
};
