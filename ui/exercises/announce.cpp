/*
 * Speaks a text by making a hidden accessible widget appear and vanish. Announce gets the note
 * from AnnouncementOf, which builds a bar and its note once per window and reuses them. Factory
 * gives the two their roles and is installed before either is created.
 */
#include "ui/exercises/announce.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// The status bar: never seen, never in the way of a click.
class TAnnouncer : public QWidget
{
    Q_OBJECT
public:
    explicit TAnnouncer(QWidget* window) : QWidget(window)
    {
        setObjectName(QStringLiteral("Announcer"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
    }
};

// The notification in it.
class TAnnouncement : public QWidget
{
    Q_OBJECT
public:
    explicit TAnnouncement(TAnnouncer* bar) : QWidget(bar)
    {
        setObjectName(QStringLiteral("Announcement"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
        // An explicit hide keeps the note from appearing along with its parent when the bar or
        // window is shown.
        hide();
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String(TAnnouncer::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StatusBar);
    if (className == QLatin1String(TAnnouncement::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    // Null leaves other classes to the remaining factories.
    return nullptr;
}

} // namespace

QWidget* AnnouncementOf(QWidget* window)
{
    // Static, so the factory is installed once per process, however many windows announce.
    static const bool installed = (QAccessible::installFactory(Factory), true);
    Q_UNUSED(installed);
    auto* bar = window->findChild<TAnnouncer*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar) {
        bar = new TAnnouncer(window);
        // A child's show() has no effect under a hidden parent, so the bar stays shown and only
        // the note toggles.
        bar->show();
        new TAnnouncement(bar);
    }
    return bar->findChild<TAnnouncement*>();
}

void Announce(QWidget* from, const QString& text)
{
    if (!from || text.isEmpty())
        return;
    QWidget* note = AnnouncementOf(from->window());
    // Shown and hidden at once: each call is one appearance, so the same
    // words twice are spoken twice.
    note->setAccessibleName(text);
    note->show();
    note->hide();
}

#include "announce.moc"
