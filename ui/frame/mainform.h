#pragma once
// The frame: the program's one top-level window, an MDI frame whose client
// area hosts every other window.
//
// Contract for the child windows:
//  - ShowChild(child) wraps the child in a frameless subwindow (no system menu,
//    no buttons), shows it maximised so it follows the client area, makes it
//    the active child and gives it the keyboard focus.
//  - If child->MenuItem() is set, the menu bar shows that single action and
//    nothing else for as long as the child exists; the frame's items come back
//    when the child is destroyed (not when it is merely deactivated). While the
//    merge holds, the frame's items are not in the bar at all, so neither the
//    mouse nor the keyboard (Alt, F10, arrows) can reach them.
//  - Alt alone and F10 open the bar from the keyboard; no item has a key
//    of its own.
//  - A close request for a child (Ctrl+F4, Ctrl+W, a platform request) does
//    nothing; a child goes only by TChildForm::Release().
//  - When a child becomes active, every other child is told so
//    (TChildForm::AnotherChildActivated); the title page then releases itself.
//  - Closing the frame, by any route, ends the event loop at once with exit
//    code 0; no child gets a close event and nothing is saved.

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <vector>

#include "core/cards/kinds.h"
#include "core/exercise/exercise.h"
#include "ui/files/play.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class TChildForm;

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    // The client area below the menu bar never changes its size.
    static constexpr QSize ClientSize{792, 554};

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    void ShowChild(TChildForm* child);
    QMdiArea* Client() const { return FClient; }
    // What every menu command that opens a window does: builds it with
    // `opener`, readies it with `ready` (if given) and shows it. A window
    // that throws while it is built or readied is not shown, leaves no global
    // reference behind and is reported in Russian.
    void Open(TChildForm* (*opener)(), const std::function<void(TChildForm&)>& ready = {});
    // The exercise's window, by its opener in the exercise table.
    void OpenExercise(velarin::TExerciseKind kind);
    // The exercise's window as a test of `plan`: made a test before it is shown.
    void OpenTest(const velarin::TTestPlan& plan);

public slots:
    void N6Click();
    void N7Click();
    void N8Click();
    void N3Click();
    void N14Click();
    void N15Click();
    // "- проверка...": the test's dialog; its plan, once accepted, opens the test.
    void N16Click();
    void N9Click();
    void N11Click();
    void N5Click();

    // "Меню открывается клавишей F10.": the title page's description, heard
    // with its name as it has the keys at the start (and by "where am I");
    // nothing else tells a blind player where the menu is.
    static QString MenuHint();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildMenu();
    // What Alt alone does: the bar takes the keys, its first item lit.
    void OpenMenuBarFromKeyboard();
    void ShowMenuOf(QAction* item);
    void ChildDestroyed(QObject* child);
    void SubWindowActivated(QMdiSubWindow* window);

    // What the windows share for the frame's life: each exercise's counters,
    // the results place and the journal writer.
    TFramePlay FPlay;
    QMdiArea* FClient = nullptr;
    QList<QAction*> FFrameItems;                 // the bar's own items, in order
    // Children whose item holds the bar, oldest first. The child is kept only
    // as an identity: it is compared, never used, once its destruction begins.
    struct TMerge {
        const QObject* Child;
        QPointer<QAction> Item;
    };
    std::vector<TMerge> FMerged;
    bool FCentred = false;
    // The dialog opens with the last test's plan of this process.
    velarin::TTestPlan FLastTest;
};

// The frame while it exists (set by its constructor, cleared by its destructor).
extern TMainForm* MainForm;
