// Writes the tables the end-to-end driver plays from, read off the program
// itself at build time: per exercise its number, options, reveal time, window,
// menu path and option buttons; every item of the frame's menu in the order the
// keys meet it, with its path; the card draw's constants; the results file's
// width. The driver (velarin_driver.py) reads this file instead of copies, so
// a new exercise needs no second table there.
//
// Usage: velarin-e2e-tables OUT.json (run offscreen).

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "core/cards/cards.h"
#include "core/cards/kinds.h"
#include "core/results/results.h"
#include "ui/common/frameaccessible.h"
#include "ui/exercises/cardform.h"
#include "ui/exercises/exerciseform.h"
#include "ui/frame/mainform.h"

namespace {

[[noreturn]] void Fail(const QString& why)
{
    std::fprintf(stderr, "velarin-e2e-tables: %s\n", qPrintable(why));
    std::exit(1);
}

// Only to reach the option index a button carries, as the window reads it.
struct TOptionPeek : TExerciseForm {
    using TExerciseForm::OptionOf;
};

// The frame's exit commands are among the items tried: it stays open.
class TKeepOpen : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        return true;
    }
};

QJsonArray Rect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// The menu's items a key stops at, in order: separators and hidden items are passed over.
QList<QAction*> KeyStops(const QList<QAction*>& actions)
{
    QList<QAction*> stops;
    for (QAction* a : actions)
        if (!a->isSeparator() && a->isVisible())
            stops.append(a);
    return stops;
}

// The option buttons in client coordinates (the window fills the frame's client
// area), in the table's order, which is their stacking order from the bottom.
QJsonArray Buttons(const TExerciseForm* form)
{
    QJsonArray buttons;
    for (const QAbstractButton* b : form->OptionButtons()) {
        const int option = TOptionPeek::OptionOf(b);
        if (option < 0)
            Fail(QStringLiteral("%1: button %2 has no option").arg(form->objectName(), b->objectName()));
        buttons.append(QJsonObject{{QStringLiteral("option"), option},
                                   {QStringLiteral("name"), b->objectName()},
                                   {QStringLiteral("rect"), Rect(QRect(b->mapTo(form, QPoint(0, 0)), b->size()))}});
    }
    return buttons;
}

// Every item a key stops at, submenus too, depth first (the keys' order), each
// with its path: the scripts count their Down and Right presses from here, so
// an item added anywhere moves no number in them.
void Items(const QList<QAction*>& actions, const QJsonArray& path, QJsonArray& items)
{
    const QList<QAction*> stops = KeyStops(actions);
    for (int i = 0; i < stops.size(); ++i) {
        QJsonArray here = path;
        here.append(i);
        const QVariant spoken = stops[i]->property(frameaccessible::SpokenName);
        items.append(QJsonObject{{QStringLiteral("name"), stops[i]->objectName()},
                                 {QStringLiteral("text"), stops[i]->text()},
                                 {QStringLiteral("spoken"), spoken.isValid() ? spoken.toString() : stops[i]->text()},
                                 {QStringLiteral("submenu"), stops[i]->menu() != nullptr},
                                 {QStringLiteral("path"), here}});
        if (QMenu* sub = stops[i]->menu())
            Items(sub->actions(), here, items);
    }
}

struct TFound {
    QJsonArray Path;   // key stops: the bar's item, then one per menu level
    QJsonObject Window;
};

// Tries every command of `actions` (and below), notes its path by its object
// name in `commands`, and which exercise window it opens in `found`.
void Walk(TMainForm& frame, const QList<QAction*>& actions, QJsonArray path, QJsonObject& commands,
          std::map<int, TFound>& found)
{
    const QList<QAction*> stops = KeyStops(actions);
    for (int i = 0; i < stops.size(); ++i) {
        QJsonArray here = path;
        here.append(i);
        if (QMenu* sub = stops[i]->menu()) {
            Walk(frame, sub->actions(), here, commands, found);
            continue;
        }
        commands[stops[i]->objectName()] = here;
        const QList<TChildForm*> before = frame.findChildren<TChildForm*>();
        stops[i]->trigger();
        for (TChildForm* child : frame.findChildren<TChildForm*>()) {
            if (before.contains(child))
                continue;
            if (auto* form = qobject_cast<TExerciseForm*>(child)) {
                const int kind = form->Kind();
                if (found.count(kind))
                    Fail(QStringLiteral("two menu items open exercise %1").arg(kind));
                found[kind] = {here,
                               {{QStringLiteral("menu_item"), stops[i]->objectName()},
                                {QStringLiteral("window"), form->objectName()},
                                {QStringLiteral("class"), QString::fromLatin1(form->metaObject()->className())},
                                {QStringLiteral("caption"), form->windowTitle()},
                                // A card drawn in code (TCardForm), face down with an outline.
                                {QStringLiteral("card_window"), qobject_cast<TCardForm*>(form) != nullptr},
                                {QStringLiteral("buttons"), Buttons(form)}}};
            }
            child->Release();
        }
        // A command that asks first (the test's dialog) is answered with Escape's no.
        for (QDialog* dialog : frame.findChildren<QDialog*>())
            if (dialog->isVisible())
                dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        Fail(QStringLiteral("usage: velarin-e2e-tables OUT.json"));
    QApplication app(argc, argv);

    TMainForm frame;
    frame.installEventFilter(new TKeepOpen(&frame));
    frame.show();

    // The bar's items in the frame's coordinates, which the driver clicks.
    QMenuBar* bar = frame.menuBar();
    QJsonArray barItems;
    for (QAction* a : KeyStops(bar->actions()))
        barItems.append(QJsonObject{{QStringLiteral("name"), a->objectName()},
                                    {QStringLiteral("text"), a->text()},
                                    {QStringLiteral("rect"), Rect(bar->actionGeometry(a))}});

    QJsonArray items;
    Items(bar->actions(), {}, items);

    QJsonObject commands;
    std::map<int, TFound> found;
    Walk(frame, bar->actions(), {}, commands, found);

    QJsonArray exercises;
    for (int k = 0; k < velarin::ExerciseKindCount; ++k) {
        const auto kind = static_cast<velarin::TExerciseKind>(k);
        const auto it = found.find(k);
        if (it == found.end())
            Fail(QStringLiteral("no menu item opens exercise %1").arg(k));
        QJsonObject e = it->second.Window;
        e[QStringLiteral("kind")] = k;
        e[QStringLiteral("options")] = static_cast<int>(velarin::KindInfo(kind).Options);
        e[QStringLiteral("reveal_ms")] = velarin::KindInfo(kind).RevealMs;
        e[QStringLiteral("menu")] = it->second.Path;
        if (e[QStringLiteral("buttons")].toArray().size() != velarin::KindInfo(kind).Options)
            Fail(QStringLiteral("exercise %1: a button per option").arg(k));
        exercises.append(e);
    }

    // The draw's constants through its own interface: a seed is s·a + c (32
    // bits), a draw steps the state to state·m + d.
    velarin::SeedCardsFrom(0);
    const std::uint64_t seedIncrement = velarin::CardState().State;
    velarin::SeedCardsFrom(1);
    const std::uint64_t seedMultiplier = velarin::CardState().State - seedIncrement;
    velarin::SetCardState({0});
    velarin::DrawCard(1);
    const std::uint64_t increment = velarin::CardState().State;
    velarin::SetCardState({1});
    velarin::DrawCard(1);
    const std::uint64_t multiplier = velarin::CardState().State - increment;

    const QJsonObject tables{
        {QStringLiteral("kind_count"), velarin::ExerciseKindCount},
        {QStringLiteral("fields_per_kind"), velarin::FieldsPerKind},
        {QStringLiteral("client_size"), QJsonArray{frame.centralWidget()->width(), frame.centralWidget()->height()}},
        {QStringLiteral("menu_bar"), barItems},
        {QStringLiteral("menu_items"), items},
        {QStringLiteral("menu_commands"), commands},
        {QStringLiteral("exercises"), exercises},
        {QStringLiteral("card_draw"),
         QJsonObject{{QStringLiteral("seed_multiplier"), static_cast<qint64>(seedMultiplier)},
                     {QStringLiteral("seed_increment"), static_cast<qint64>(seedIncrement)},
                     {QStringLiteral("multiplier"), static_cast<qint64>(multiplier)},
                     {QStringLiteral("increment"), static_cast<qint64>(increment)}}},
    };
    QSaveFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(tables).toJson()) < 0 || !out.commit())
        Fail(QStringLiteral("cannot write %1").arg(out.fileName()));
    return 0;
}
