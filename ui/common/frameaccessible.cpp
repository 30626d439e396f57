/*
 * Replaces parts of Qt's accessibility for certain widgets and for menu actions that carry a
 * spoken name. Install registers Factory once; Qt then offers it an object under its own class
 * name and, if nothing answers, under its base classes' names, so a subclass can arrive here as
 * "QFrame". A null answer leaves the object to Qt's other handlers. Widgets get a standard
 * interface with another role, while an action gets a TMenuItemAccessible that reads its state
 * live from the action and from the owner OwnerOf found.
 */
#include "ui/common/frameaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

namespace frameaccessible {
namespace {

QString Spoken(const QObject* object) { return object->property(SpokenName).toString(); }

// A menu item of the frame's own, as Qt's reads it but for its name.
class TMenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TMenuItemAccessible(QAction* action, QWidget* owner) : FAction(action), FOwner(owner) {}

    // Both pointers go null when their objects are destroyed. Most other methods dereference them
    // unchecked, so they count on this being true.
    bool isValid() const override { return FAction && FOwner; }
    QObject* object() const override { return FAction; }
    QWindow* window() const override { return FOwner ? FOwner->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FOwner); }
    QAccessibleInterface* child(int index) const override
    {
        // A submenu is the sole child, so any index but 0 gives null.
        return index == 0 && FAction->menu() ? QAccessible::queryAccessibleInterface(FAction->menu()) : nullptr;
    }
    int childCount() const override { return FAction->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && FAction->menu() && child->object() == FAction->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* c = child(0);
        return c && c->rect().contains(x, y) ? c : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        // Other kinds of text, such as the description or the shortcut, come back empty.
        if (t == QAccessible::Name)
            return Spoken(FAction);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        QRect r;
        if (auto* bar = qobject_cast<QMenuBar*>(FOwner))
            r = bar->actionGeometry(FAction);
        else if (auto* menu = qobject_cast<QMenu*>(FOwner))
            r = menu->actionGeometry(FAction);
        // actionGeometry is relative to the owner: an item at (10, 40) in a menu whose corner is
        // at (300, 200) on screen is reported at (310, 240).
        return r.translated(FOwner->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!FOwner->isVisible() || !FAction->isVisible())
            s.invisible = true;
        const auto* bar = qobject_cast<QMenuBar*>(FOwner);
        const auto* menu = qobject_cast<QMenu*>(FOwner);
        // Items are not widgets and never hold the keyboard focus themselves; the highlighted one
        // counts as focused.
        if ((bar && bar->activeAction() == FAction) || (menu && menu->activeAction() == FAction))
            s.focused = true;
        s.focusable = true;
        if (!FAction->isEnabled())
            s.disabled = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // With two base classes the action interface lies at its own address inside the object, so
        // the cast must come before the conversion to void*.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        return {FAction->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString& name) override
    {
        if (!FAction->isEnabled())
            return;
        if (name == pressAction()) {
            FAction->trigger();
        } else if (name == showMenuAction()) {
            // Works as a toggle: an open submenu is hidden, a closed one is reached by making its
            // item the owner's active action.
            if (FAction->menu() && FAction->menu()->isVisible())
                FAction->menu()->hide();
            else if (auto* bar = qobject_cast<QMenuBar*>(FOwner))
                bar->setActiveAction(FAction);
            else if (auto* menu = qobject_cast<QMenu*>(FOwner))
                menu->setActiveAction(FAction);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QAction> FAction;
    QPointer<QWidget> FOwner;
};

// The menu or bar the item lies in.
QWidget* OwnerOf(QAction* action)
{
    // An action may also sit in other widgets; those are passed over and the first menu or bar
    // wins.
    for (QObject* o : action->associatedObjects())
        if (qobject_cast<QMenu*>(o) || qobject_cast<QMenuBar*>(o))
            return static_cast<QWidget*>(o);
    return nullptr;
}

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (!object)
        return nullptr;
    if (!object->isWidgetType()) {
        // Without a spoken name the answer is null, and Qt's own menu item is used.
        if (className == QLatin1String("QAction") && !Spoken(object).isEmpty()) {
            auto* action = static_cast<QAction*>(object);
            if (QWidget* owner = OwnerOf(action))
                return new TMenuItemAccessible(action, owner);
        }
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("TChildForm"))
        return new QAccessibleWidget(widget, QAccessible::LayeredPane);
    if (className == QLatin1String("QMdiArea") || className == QLatin1String("QMdiSubWindow")
        || className == QLatin1String("QStackedWidget") || className == QLatin1String("QFrame"))
        return new QAccessibleWidget(widget, QAccessible::Client);
    return nullptr;
}

} // namespace

void Install()
{
    // The static's initialiser runs once however often Install is called; the comma supplies a
    // value, as installFactory returns none.
    static const bool installed = (QAccessible::installFactory(Factory), true);
    Q_UNUSED(installed);
}

} // namespace frameaccessible
