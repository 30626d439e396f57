#pragma once
// What every child window of the frame shares: a caption, a design size, an
// optional single menu item that the frame shows alone while the child exists,
// a deferred release, and the opener that sets a window class's global reference.

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <utility>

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

    // The frame calls this on every other child when one becomes active. Does
    // nothing; the title page overrides it to go.
    virtual void AnotherChildActivated() {}

protected:
    // Creates the single menu item (object name "N1") and returns it.
    QAction* SetMenuItem(const QString& caption);
    QSize sizeHint() const override { return FDesignSize; }

private:
    QAction* FMenuItem = nullptr;
    QSize FDesignSize;
    bool FReleasing = false;
};

// What every opener does: builds a new window of its class and points the
// class's global reference at it. The reference is set only once the window
// is built, so a window whose construction throws is never named; it clears
// itself when the window is destroyed.
template <class TForm, class... TArgs>
TForm* OpenWindow(QPointer<TForm>& reference, TArgs&&... args)
{
    reference = new TForm(std::forward<TArgs>(args)...);
    return reference;
}
