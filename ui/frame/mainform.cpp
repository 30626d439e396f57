#include "ui/frame/mainform.h"

#include "ui/common/childform.h"
#include "ui/common/exercisetable.h"
#include "ui/common/frameaccessible.h"
#include "ui/files/journalfile.h"
#include "ui/common/look.h"
#include "ui/common/messagebox.h"
#include "ui/common/openers.h"
#include "ui/exercises/exerciseform.h"
#include "ui/exercises/formproverka.h"
#include "ui/frame/velarinapp.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <memory>
#include <new>

TMainForm* MainForm = nullptr;

namespace {

// The holder of one child: no frame, no buttons, no system menu, and deaf to
// close requests; it goes only when its child is released.
class TChildHolder : public QMdiSubWindow
{
public:
    explicit TChildHolder(QWidget* parent)
        : QMdiSubWindow(parent, Qt::FramelessWindowHint)
    {
        setSystemMenu(nullptr);
        // The child takes the keys; the holder is never a stop of the Tab chain.
        setFocusPolicy(Qt::NoFocus);
    }
    // Whatever would give the holder the keys (the area activating it gives
    // them to it when the child takes none, like the title page) gives them
    // to the child: the holder is an unnamed "filler" to a screen reader.
    void SetChild(QWidget* child)
    {
        setWidget(child);
        setFocusProxy(child);
    }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Also deaf to close requests sent to the child itself, so a child never
// hides inside a holder that stays.
class TCloseBlocker : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Exercises: here come the exercises' commands, from the exercise table.
enum class TItemKind { Submenu, Command, Separator, Exercises };

struct TMenuRow {
    const char* Name;
    const char* Caption;
    const char* Parent;          // nullptr: the menu bar
    TItemKind Kind;
    void (TMainForm::*Command)();
};

// The frame's menu, in display order.
const TMenuRow MenuRows[] = {
    {"N1", QT_TRANSLATE_NOOP("TMainForm", "Работа"), nullptr, TItemKind::Submenu, nullptr},
    {"N2", QT_TRANSLATE_NOOP("TMainForm", "- с картами"), "N1", TItemKind::Submenu, nullptr},
    {nullptr, nullptr, nullptr, TItemKind::Exercises, nullptr},   // N6, N7, N8 in N2; N3, N14, N15 in N1
    {"N16", QT_TRANSLATE_NOOP("TMainForm", "- проверка..."), "N1", TItemKind::Command, &TMainForm::N16Click},
    {"N4", "-", "N1", TItemKind::Separator, nullptr},
    {"N5", QT_TRANSLATE_NOOP("TMainForm", "выход из программы"), "N1", TItemKind::Command, &TMainForm::N5Click},
    {"N9", QT_TRANSLATE_NOOP("TMainForm", "Статистика"), nullptr, TItemKind::Command, &TMainForm::N9Click},
    {"N11", QT_TRANSLATE_NOOP("TMainForm", "Дневник"), nullptr, TItemKind::Command, &TMainForm::N11Click},
    {"N10", QT_TRANSLATE_NOOP("TMainForm", "Выход из программы"), nullptr, TItemKind::Command, &TMainForm::N5Click},
};

// A caption as it is best heard: without the leading "- " of the
// exercises' items, and "чёрно - белыми" as one word, as it is meant.
QString SpokenCaption(const QString& caption)
{
    QString spoken = caption;
    if (spoken.startsWith(QLatin1String("- ")))
        spoken.remove(0, 2);
    spoken.replace(QLatin1String(" - "), QLatin1String("-"));
    return spoken;
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    MainForm = this;
    frameaccessible::Install();
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(tr("Веларин"));
    setWindowIcon(QIcon(QStringLiteral(":/icon_frame.png")));
    // A maximised child draws no title bar and hands nothing to the menu bar
    // or to the frame's caption.
    setAttribute(Qt::WA_CanHostQMdiSubWindowTitleBar);

    FClient = new QMdiArea(this);
    FClient->setObjectName(QStringLiteral("ClientArea"));
    FClient->setBackground(look::BtnFace());
    FClient->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FClient->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FClient->setFixedSize(ClientSize);
    setCentralWidget(FClient);
    connect(FClient, &QMdiArea::subWindowActivated, this, &TMainForm::SubWindowActivated);

    BuildMenu();
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setObjectName(QStringLiteral("MenuBarKey"));
    connect(f10, &QShortcut::activated, this, &TMainForm::OpenMenuBarFromKeyboard);
    setFixedSize(ClientSize.width(), ClientSize.height() + menuBar()->sizeHint().height());
}

void TMainForm::changeEvent(QEvent* event)
{
    // The client area's background is a brush of its own, not the palette's.
    if (event->type() == QEvent::PaletteChange && FClient)
        FClient->setBackground(look::BtnFace());
    QMainWindow::changeEvent(event);
}

QString TMainForm::MenuHint() { return tr("Меню открывается клавишей F10."); }

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Centred once, when the window system has told us its frame.
    if (FCentred)
        return;
    FCentred = true;
    if (const QScreen* screen = this->screen()) {
        QRect outer = frameGeometry();
        outer.moveCenter(screen->availableGeometry().center());
        move(outer.topLeft());
    }
}

TMainForm::~TMainForm()
{
    // The children die after this object's members: they must not call back.
    for (const TMerge& merge : FMerged)
        disconnect(merge.Child, nullptr, this, nullptr);
    disconnect(FClient, nullptr, this, nullptr);
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::BuildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    QHash<QString, QMenu*> menus;
    // One item, under the submenu named `parent` (null: the bar).
    const auto add = [&](const char* name, const QString& caption, const char* parent, TItemKind kind) {
        QAction* action = nullptr;
        switch (kind) {
        case TItemKind::Submenu: {
            QMenu* menu = new QMenu(caption, this);
            menu->setObjectName(QString::fromLatin1(name));
            menus.insert(QString::fromLatin1(name), menu);
            action = menu->menuAction();
            break;
        }
        case TItemKind::Separator:
            action = new QAction(this);
            action->setSeparator(true);
            break;
        case TItemKind::Command:
        case TItemKind::Exercises:
            action = new QAction(caption, this);
            break;
        }
        action->setObjectName(QString::fromLatin1(name));
        if (const QString spoken = SpokenCaption(caption); spoken != caption)
            action->setProperty(frameaccessible::SpokenName, spoken);
        if (parent)
            menus.value(QString::fromLatin1(parent))->addAction(action);
        else
            FFrameItems.append(action);
        return action;
    };
    for (const TMenuRow& row : MenuRows) {
        if (row.Kind == TItemKind::Exercises) {
            for (const TExerciseRow& e : Exercises) {
                QAction* action = add(e.MenuItem, KindMenuText(e.Kind), e.MenuParent, TItemKind::Command);
                connect(action, &QAction::triggered, this, [this, kind = e.Kind] { OpenExercise(kind); });
            }
            continue;
        }
        const QString caption = row.Kind == TItemKind::Separator ? QString() : tr(row.Caption);
        QAction* action = add(row.Name, caption, row.Parent, row.Kind);
        if (row.Command)
            connect(action, &QAction::triggered, this, row.Command);
    }
    bar->addActions(FFrameItems);
}

void TMainForm::OpenMenuBarFromKeyboard()
{
    // The bar offers its keyboard mode only to a lone Alt keystroke, which it
    // watches for on this window; F10 hands it one.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(this, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &release);
}

void TMainForm::ShowChild(TChildForm* child)
{
    auto* holder = new TChildHolder(FClient);
    holder->SetChild(child);
    child->installEventFilter(new TCloseBlocker(child));
    if (child->MenuItem()) {
        FMerged.push_back({child, child->MenuItem()});
        connect(child, &QObject::destroyed, this, &TMainForm::ChildDestroyed);
        ShowMenuOf(child->MenuItem());
    }
    holder->showMaximized();
    FClient->setActiveSubWindow(holder);
    child->setFocus(Qt::OtherFocusReason);
}

void TMainForm::ShowMenuOf(QAction* item)
{
    QMenuBar* bar = menuBar();
    for (QAction* action : bar->actions())
        bar->removeAction(action);
    if (item)
        bar->addAction(item);
    else
        bar->addActions(FFrameItems);
}

void TMainForm::ChildDestroyed(QObject* child)
{
    std::erase_if(FMerged, [child](const TMerge& merge) { return merge.Child == child || !merge.Item; });
    ShowMenuOf(FMerged.empty() ? nullptr : FMerged.back().Item.data());
    // The keyboard's focus would stay on a widget that is going; with no
    // window of a menu left (the title page has gone before any) it comes
    // back to the frame, whose caption a screen reader then speaks. The
    // holders are not asked: the child's own is half destroyed by now.
    if (FMerged.empty())
        setFocus(Qt::OtherFocusReason);
}

void TMainForm::SubWindowActivated(QMdiSubWindow* window)
{
    // Null means the frame itself lost the focus (another program): not a
    // change of child.
    if (!window)
        return;
    for (QMdiSubWindow* holder : FClient->subWindowList()) {
        if (holder == window)
            continue;
        if (auto* other = qobject_cast<TChildForm*>(holder->widget()))
            other->AnotherChildActivated();
    }
}

void TMainForm::Open(TChildForm* (*opener)(), const std::function<void(TChildForm&)>& ready)
{
    TChildForm* child = nullptr;
    QString failure;
    try {
        child = opener();
        if (child && ready) {
            // A window that cannot be readied goes unseen, and with it its reference.
            std::unique_ptr<TChildForm> owned(child);
            ready(*child);
            owned.release();
        }
    } catch (const std::bad_alloc&) {
        failure = tr("Окно не открыто: недостаточно памяти.");
    } catch (...) {
        // The exception's own text is English, and meant for the developer.
        failure = tr("Окно не открыто из-за внутренней ошибки программы.");
    }
    if (!failure.isEmpty()) {
        if (auto* app = qobject_cast<TVelarinApp*>(QCoreApplication::instance()))
            app->ShowError(failure);
        else
            AskMessageBox(QMessageBox::Critical, failure, QMessageBox::Ok, this, "OpenFailureBox");
        return;
    }
    if (child)
        ShowChild(child);
}

void TMainForm::OpenExercise(velarin::TExerciseKind kind) { Open(ExerciseRow(kind).Open); }

void TMainForm::OpenTest(const velarin::TTestPlan& plan)
{
    // Every exercise's window is an exercise form; the test is set before
    // the window is shown or answered.
    Open(ExerciseRow(plan.Kind).Open,
         [&plan](TChildForm& child) { static_cast<TExerciseForm&>(child).StartTest(plan); });
}

void TMainForm::N6Click() { OpenExercise(velarin::ekBlackWhite); }
void TMainForm::N7Click() { OpenExercise(velarin::ekGreyBlackWhite); }
void TMainForm::N8Click() { OpenExercise(velarin::ekColours); }
void TMainForm::N3Click() { OpenExercise(velarin::ekDigits); }
void TMainForm::N14Click() { OpenExercise(velarin::ekFigures); }
void TMainForm::N15Click() { OpenExercise(velarin::ekEmotions); }

void TMainForm::N16Click()
{
    // Modal over the frame, without a loop of its own: the choice comes back
    // through `finished`; Escape leaves nothing behind.
    auto* dialog = new TFormProverka(FLastTest, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    FormProverka = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        // Without a window manager to do it, nothing hands the keys back to
        // the frame when the dialog goes.
        activateWindow();
        if (result != QDialog::Accepted)
            return;
        if (const std::optional<velarin::TTestPlan> plan = dialog->Plan()) {
            FLastTest = *plan;
            OpenTest(*plan);
        }
    });
    dialog->open();
}

void TMainForm::N9Click() { Open(OpenFormStatistica); }
void TMainForm::N11Click() { Open(OpenFormDnevnik); }
void TMainForm::N5Click() { close(); }

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The program ends here: the children are destroyed with the frame, never
    // closed, so no exercise run is saved. Answers another copy kept from the
    // journal get a last wait, and a word if they are lost.
    event->accept();
    CloseJournalAtExit(this);
    QCoreApplication::exit(0);
}
