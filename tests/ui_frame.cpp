// The frame: its menu tree, how it hosts children, menu merging, close
// requests and how it ends the program.

#include "ui/common/childform.h"
#include "ui/common/exercisetable.h"
#include "ui/common/language.h"
#include "ui/common/look.h"
#include "ui/common/messagebox.h"
#include "ui/exercises/formproverka.h"
#include "ui/frame/mainform.h"
#include "ui/files/resultsfile.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

// A child of our own: with or without the single menu item, and counting
// the close events that reach its handler.
class TProbe : public TChildForm
{
public:
    // The probe has the size of the frame's client area, so it fills the area without being
    // resized.
    explicit TProbe(bool withMenu)
        : TChildForm(QStringLiteral("Проба"), QSize(792, 554))
    {
        // The item is set before the probe is handed to ShowChild. With it the bar shows only this
        // item; without it the frame keeps its own.
        if (withMenu)
            SetMenuItem(QStringLiteral("Завершение упражнения"));
        // A probe may have no widgets inside, so it has to accept the focus itself; one test waits
        // until it has it.
        setFocusPolicy(Qt::StrongFocus);
    }
    // Stays 0 when the frame ends the program without asking its children to close.
    int Closes = 0;

protected:
    // Goes straight to QWidget's handler, which accepts the event. The probe itself therefore
    // never refuses to close, and where a test sees it stay open, the refusal does not come from
    // here.
    void closeEvent(QCloseEvent* event) override
    {
        ++Closes;
        QWidget::closeEvent(event);
    }
};

// Takes the visible items only, in bar order, so items that were hidden and items that were
// removed look the same to the tests.
QStringList BarCaptions(const TMainForm& frame)
{
    QStringList captions;
    for (const QAction* action : frame.menuBar()->actions())
        if (action->isVisible())
            captions << action->text();
    return captions;
}

// What the bar must read whenever no open child has brought an item of its own.
const QStringList FrameCaptions{QStringLiteral("Работа"), QStringLiteral("Статистика"), QStringLiteral("Дневник"),
                                QStringLiteral("Выход из программы")};

// Completes deletions asked for with deleteLater. Outside a running event loop processEvents alone
// can leave them pending, so they are sent by name first; the second call then handles the events
// those deletions caused.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// Every test builds its own frame on the stack, so frames do not outlive a test and the global
// MainForm is empty between tests. Children are made with new and handed to the frame.
class TestFrame : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // When this check fails, Qt Test runs none of the test functions, so the results path is
        // never left pointing elsewhere while they run.
        QVERIFY(FDir.isValid());
        // The statistics command reads the results file: keep it in a scratch place.
        SetResultsFilePath(FDir.filePath(QStringLiteral("Rezult.rzt")).toStdString());
    }

    void menuTreeHasExactCaptionsOrderAndNames()
    {
        TMainForm frame;
        // Name is the object name, by which other tests and the exercise table find the item.
        // Submenu tells whether the item must carry a menu.
        struct TRow {
            const char* Name;
            const char* Caption;   // "-" for the separator
            bool Submenu;
        };
        const std::vector<TRow> bar{{"N1", "Работа", true},
                                   {"N9", "Статистика", false},
                                   {"N11", "Дневник", false},
                                   {"N10", "Выход из программы", false}};
        const std::vector<TRow> work{{"N2", "- с картами", true},        {"N3", "- с цифрами", false},
                                     {"N14", "- с фигурами", false},     {"N15", "- с эмоциями", false},
                                     {"N16", "- проверка...", false},    {"N4", "-", false},
                                     {"N5", "выход из программы", false}};
        const std::vector<TRow> cards{{"N6", "с чёрно - белыми", false},
                                      {"N7", "с серо - чёрно - белыми", false},
                                      {"N8", "с цветными", false}};

        // Compares one menu level with its rows. The sizes are compared first, so the index below
        // stays inside the list. A failed check returns from the lambda only, though the test is
        // still marked as failed.
        auto check = [](const QList<QAction*>& actions, const std::vector<TRow>& rows) {
            QCOMPARE(actions.size(), qsizetype(rows.size()));
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const QAction* action = actions[qsizetype(i)];
                const QString caption = QString::fromUtf8(rows[i].Caption);
                QCOMPARE(action->objectName(), QString::fromLatin1(rows[i].Name));
                if (caption == QLatin1String("-"))
                    QVERIFY(action->isSeparator());
                else
                    QCOMPARE(action->text(), caption);
                // Checked in both directions: an item with an unexpected menu fails just as one
                // that lacks its menu does. The separator must have none.
                QCOMPARE(action->menu() != nullptr, rows[i].Submenu);
                // No shortcuts, and no mnemonic Qt could turn into one.
                QVERIFY(action->shortcut().isEmpty());
                QVERIFY(action->shortcuts().isEmpty());
                QVERIFY(!action->text().contains(QLatin1Char('&')));
            }
        };
        check(frame.menuBar()->actions(), bar);
        QMenu* n1 = frame.menuBar()->actions().first()->menu();
        // The QMenu must carry the name as well as its action, since another test looks the menu
        // up as a QMenu called N1.
        QCOMPARE(n1->objectName(), QStringLiteral("N1"));
        check(n1->actions(), work);
        QMenu* n2 = n1->actions().first()->menu();
        QCOMPARE(n2->objectName(), QStringLiteral("N2"));
        check(n2->actions(), cards);
    }

    // Each exercise's menu item and its handler open a window of the class the
    // exercise table names, captioned with the table's name, as the charts and
    // the journal call the exercise.
    void exerciseCommandsOpenTheTablesWindows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("byHandler");
        // Two rows for each exercise: a MenuItem of N3 gives "N3 item", which triggers the action,
        // and "N3Click", which calls the handler.
        for (const TExerciseRow& row : Exercises) {
            QTest::newRow(qPrintable(QStringLiteral("%1 item").arg(QLatin1String(row.MenuItem))))
                << int(row.Kind) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1Click").arg(QLatin1String(row.MenuItem))))
                << int(row.Kind) << true;
        }
    }
    void exerciseCommandsOpenTheTablesWindows()
    {
        QFETCH(int, kind);
        QFETCH(bool, byHandler);
        const TExerciseRow& row = ExerciseRow(velarin::TExerciseKind(kind));
        TMainForm frame;
        if (byHandler) {
            // The handler is found by its name at run time, so it must be known to the meta-object
            // system and take no arguments; otherwise invokeMethod returns false and the check
            // fails.
            const QByteArray handler = QByteArray(row.MenuItem) + "Click";
            QVERIFY(QMetaObject::invokeMethod(&frame, handler.constData()));
        } else {
            QAction* item = frame.findChild<QAction*>(QString::fromLatin1(row.MenuItem));
            QVERIFY(item);
            item->trigger();
        }
        QMdiSubWindow* holder = frame.Client()->activeSubWindow();
        QVERIFY(holder);
        auto* child = qobject_cast<TChildForm*>(holder->widget());
        QVERIFY(child);
        // The meta-object names the object's own class, so a window of a derived class with its
        // own Q_OBJECT would not pass for the one in the table.
        QCOMPARE(child->metaObject()->className(), row.WindowClass);
        QCOMPARE(child->windowTitle(), KindName(row.Kind));
        // Release alone leaves the window in place; the flush after it destroys the window while
        // the frame still exists.
        child->Release();
        FlushDeletes();
    }

    // "- проверка..." asks first: its item and its handler open the test's
    // dialog, modal over the frame, and no window yet.
    void testItemOpensTheTestsDialog_data()
    {
        QTest::addColumn<bool>("byHandler");
        QTest::newRow("N16 item") << false;
        QTest::newRow("N16Click") << true;
    }
    void testItemOpensTheTestsDialog()
    {
        QFETCH(bool, byHandler);
        TMainForm frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        if (byHandler)
            QVERIFY(QMetaObject::invokeMethod(&frame, "N16Click"));
        else
            frame.findChild<QAction*>(QStringLiteral("N16"))->trigger();
        // The command has already returned here, so the dialog is modal without a loop of its own
        // holding up the caller. QPointer becomes null when the dialog is deleted, which the last
        // check relies on.
        QPointer<TFormProverka> dialog = FormProverka;
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->parentWidget(), &frame);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Проверка"));
        QVERIFY(frame.Client()->subWindowList().isEmpty());
        // Opening the dialog is not opening a child, so the bar must be unchanged.
        QCOMPARE(BarCaptions(frame), FrameCaptions);
        dialog->reject();
        FlushDeletes();
        QVERIFY(!dialog);
    }

    void statisticsActsOnAClickOnTheBarItself()
    {
        TMainForm frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QAction* n9 = frame.findChild<QAction*>(QStringLiteral("N9"));
        QVERIFY(n9);
        QSignalSpy triggered(n9, &QAction::triggered);
        // actionGeometry is in the bar's own coordinates, as mouseClick expects. The item has no
        // submenu, so the press has to trigger it at once instead of opening something.
        QTest::mouseClick(frame.menuBar(), Qt::LeftButton, {}, frame.menuBar()->actionGeometry(n9).center());
        QCOMPARE(triggered.count(), 1);
        // Whatever it opened goes again, so the next test starts clean.
        for (QMdiSubWindow* sub : frame.Client()->subWindowList())
            if (auto* child = qobject_cast<TChildForm*>(sub->widget()))
                child->Release();
        FlushDeletes();
    }

    void globalReferenceFollowsTheFrame()
    {
        // Also shows that the frames of earlier tests cleared the reference when they were
        // destroyed.
        QVERIFY(!MainForm);
        {
            TMainForm frame;
            QCOMPARE(MainForm, &frame);
        }
        QVERIFY(!MainForm);
    }

    void clientAreaIsFixedCentredPlainAndHasNoScrollBars()
    {
        TMainForm frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QMdiArea* client = frame.Client();
        QCOMPARE(client->size(), QSize(792, 554));
        // QRect::bottom() is the last row inside the rectangle, so a bar of height 20 at the top
        // ends at 19 and the client area must start at 20.
        QCOMPARE(client->geometry().top(), frame.menuBar()->geometry().bottom() + 1);
        // Equal minimum and maximum sizes are what keeps the user from resizing the frame.
        QCOMPARE(frame.minimumSize(), frame.maximumSize());
        QCOMPARE(client->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(client->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(client->background().color(), look::BtnFace());
        QCOMPARE(frame.windowTitle(), QStringLiteral("Веларин"));
        const QRect screen = frame.screen()->availableGeometry();
        // Centres are whole numbers, so an odd difference between the two widths leaves half a
        // pixel over; one pixel of slack allows for the rounding.
        QVERIFY(qAbs(frame.frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(frame.frameGeometry().center().y() - screen.center().y()) <= 1);
    }

    void childIsShownMaximisedFramelessActiveAndFocused()
    {
        TMainForm frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        auto* child = new TProbe(false);
        frame.ShowChild(child);
        QMdiSubWindow* holder = frame.Client()->activeSubWindow();
        QVERIFY(holder);
        // The child is the subwindow's inner widget and so belongs to it, which is why the test
        // does not delete the child.
        QCOMPARE(holder->widget(), child);
        QVERIFY(holder->isMaximized());
        QVERIFY(holder->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!holder->systemMenu());
        QCOMPARE(child->size(), QSize(792, 554));
        // The corners coincide only if the subwindow adds no border or title bar around the child.
        QCOMPARE(child->mapTo(&frame, QPoint(0, 0)), frame.Client()->geometry().topLeft());
        QTRY_VERIFY(child->hasFocus());
        // A maximised child neither renames the frame nor puts buttons in the bar.
        QCOMPARE(frame.windowTitle(), QStringLiteral("Веларин"));
        // Qt normally puts a maximised subwindow's buttons into the corners of the bar. No corner
        // widget, or a hidden one, is accepted.
        QVERIFY(!frame.menuBar()->cornerWidget(Qt::TopRightCorner) || !frame.menuBar()->cornerWidget(Qt::TopRightCorner)->isVisible());
        QVERIFY(!frame.menuBar()->cornerWidget(Qt::TopLeftCorner) || !frame.menuBar()->cornerWidget(Qt::TopLeftCorner)->isVisible());
    }

    void menuMergeFollowsTheChildsLifeNotItsActivation_data()
    {
        QTest::addColumn<bool>("withMenu");
        QTest::addColumn<QStringList>("whileOpen");
        QTest::newRow("child with a menu") << true << QStringList{QStringLiteral("Завершение упражнения")};
        QTest::newRow("child without a menu") << false << FrameCaptions;
    }
    void menuMergeFollowsTheChildsLifeNotItsActivation()
    {
        QFETCH(bool, withMenu);
        QFETCH(QStringList, whileOpen);
        TMainForm frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QCOMPARE(BarCaptions(frame), FrameCaptions);

        QPointer<TProbe> child = new TProbe(withMenu);
        frame.ShowChild(child);
        QCOMPARE(BarCaptions(frame), whileOpen);

        // Another child taking the activation leaves the merge in force.
        auto* other = new TProbe(false);
        frame.ShowChild(other);
        // Makes sure the activation really moved; without that the next check would say nothing
        // about it.
        QCOMPARE(frame.Client()->activeSubWindow()->widget(), other);
        QCOMPARE(BarCaptions(frame), whileOpen);
        other->Release();
        // The second child had no item, so its end must not be taken for the end of the merge.
        FlushDeletes();
        QCOMPARE(BarCaptions(frame), whileOpen);

        // Only the child's destruction brings the frame's items back.
        child->Release();
        child->Release();   // harmless
        // Release only schedules the deletion, so the merge is still in force here, and asking
        // twice must not delete twice. The flush that follows destroys the child, and the
        // subwindow has to go with it.
        QCOMPARE(BarCaptions(frame), whileOpen);
        FlushDeletes();
        QVERIFY(child.isNull());
        QCOMPARE(BarCaptions(frame), FrameCaptions);
        QVERIFY(frame.Client()->subWindowList().isEmpty());
    }

    void mergedBarKeepsFrameItemsOutOfReach_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("Alt then arrows") << QList<int>{Qt::Key_Alt, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return};
        QTest::newRow("F10 then arrows") << QList<int>{Qt::Key_F10, Qt::Key_Left, Qt::Key_Down, Qt::Key_Return};
        QTest::newRow("Alt with letters") << QList<int>{Qt::Key_Alt, Qt::Key_R, Qt::Key_S, Qt::Key_V};
    }
    void mergedBarKeepsFrameItemsOutOfReach()
    {
        QFETCH(QList<int>, keys);
        TMainForm frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QPointer<TProbe> child = new TProbe(true);
        frame.ShowChild(child);

        QMenu* work = frame.findChild<QMenu*>(QStringLiteral("N1"));
        QVERIFY(work);
        // The watched items are taken from both levels: N1, N9 and N10 stand on the bar, N5 and N3
        // inside the menu of N1. All but N1's are direct children of the frame object, wherever
        // they are shown.
        QList<QAction*> frameItems{work->menuAction()};
        for (const char* name : {"N9", "N10", "N5", "N3"})
            frameItems << frame.findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAction* action : frameItems) {
            // Checked before the spy is made, so a wrong name fails here and not as a spy that
            // never counts.
            QVERIFY(action);
            spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
        }

        for (int key : keys) {
            // Alt itself is sent without a modifier, the later keys as if it were still held down.
            // When no widget has the focus, the frame gets the key.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&frame),
                            Qt::Key(key), key == Qt::Key_Alt ? Qt::NoModifier : Qt::AltModifier);
            QAction* hot = frame.menuBar()->activeAction();
            // Tested after each key, not just at the end, so that a frame item highlighted for a
            // moment is caught too.
            QVERIFY(!hot || hot == child->MenuItem());
            QVERIFY(!work->isVisible());
        }
        // The mouse finds nothing but the child's item either.
        for (int x = 2; x < frame.menuBar()->width(); x += 20) {
            QAction* at = frame.menuBar()->actionAt(QPoint(x, frame.menuBar()->height() / 2));
            QVERIFY(!at || at == child->MenuItem());
        }
        for (const auto& spy : spies)
            QCOMPARE(spy->count(), 0);
        QVERIFY(child);
        // An exit command that got through would have closed the frame.
        QVERIFY(!frame.isHidden());
    }

    void closeRequestsForAChildAreIgnored_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("Ctrl+F4") << "ctrl-f4";
        QTest::newRow("Ctrl+W") << "ctrl-w";
        QTest::newRow("subwindow close()") << "holder-close";
        QTest::newRow("child close()") << "child-close";
        QTest::newRow("close event to the subwindow") << "holder-event";
        QTest::newRow("close all subwindows") << "close-all";
    }
    void closeRequestsForAChildAreIgnored()
    {
        QFETCH(QString, route);
        TMainForm frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QPointer<TProbe> child = new TProbe(true);
        frame.ShowChild(child);
        // Both the subwindow and the child are watched, because a close could destroy either one.
        QPointer<QMdiSubWindow> holder = frame.Client()->activeSubWindow();
        QVERIFY(holder);

        if (route == QLatin1String("ctrl-f4"))
            QTest::keyClick(child, Qt::Key_F4, Qt::ControlModifier);
        else if (route == QLatin1String("ctrl-w"))
            QTest::keyClick(child, Qt::Key_W, Qt::ControlModifier);
        else if (route == QLatin1String("holder-close"))
            QVERIFY(!holder->close());
        else if (route == QLatin1String("child-close"))
            child->close();
        else if (route == QLatin1String("holder-event")) {
            // Sent directly to the subwindow, past close(). sendEvent does not take ownership, so
            // the event can live on the stack.
            QCloseEvent event;
            QCoreApplication::sendEvent(holder, &event);
        } else
            frame.Client()->closeAllSubWindows();
        // A deletion that the request had only scheduled happens now, before the checks could miss
        // it.
        FlushDeletes();

        QVERIFY(child);
        QVERIFY(holder);
        // A closed widget may be merely hidden and still exist, so existence alone would not prove
        // that the request was ignored.
        QVERIFY(child->isVisible());
        QVERIFY(holder->isVisible());
        QCOMPARE(frame.Client()->subWindowList().size(), 1);
        QCOMPARE(BarCaptions(frame), QStringList{QStringLiteral("Завершение упражнения")});
    }

    void closingTheFrameEndsTheLoopWithoutClosingChildren_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("frame close()") << "close";
        QTest::newRow("window system close request") << "window";
        QTest::newRow("Работа → выход из программы") << "N5";
        QTest::newRow("Выход из программы on the bar") << "N10";
    }
    void closingTheFrameEndsTheLoopWithoutClosingChildren()
    {
        QFETCH(QString, route);
        TMainForm frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        // Only the "close" route has a child with a menu item. The N5 and N10 routes use the
        // frame's own commands, which such a child would take off the bar.
        QPointer<TProbe> child = new TProbe(route == QLatin1String("close"));
        frame.ShowChild(child);

        // The zero timer fires only once exec() is running. Ending the loop before it had started
        // would have no effect, and exec() would then wait for the watchdog.
        QTimer::singleShot(0, &frame, [&] {
            if (route == QLatin1String("close"))
                frame.close();
            else if (route == QLatin1String("window"))
                frame.windowHandle()->close();
            else
                frame.findChild<QAction*>(route, Qt::FindDirectChildrenOnly)->trigger();
        });
        // A watchdog, should the frame fail to end the loop.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // Exit code 99 differs from the expected 0, so a frame that does not end the loop gives a
        // failed comparison after five seconds instead of a hang.
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(child);
        // The children are neither asked nor removed: no close event arrived, and the subwindow is
        // still in the list after the loop has ended.
        QCOMPARE(child->Closes, 0);
        QCOMPARE(frame.Client()->subWindowList().size(), 1);
    }

    // Every box is titled with the program's name in the user's language, and
    // when it goes the keys are back where they were (not on the frame, where
    // the next key does nothing): a box with a loop of its own, and one
    // shown beside the window that goes on.
    void message_boxes_are_titled_and_give_the_focus_back_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<QString>("title");
        QTest::newRow("Russian, modal") << false << true << QStringLiteral("Веларин");
        QTest::newRow("Russian, beside") << false << false << QStringLiteral("Веларин");
        QTest::newRow("English, modal") << true << true << QStringLiteral("Velarin");
        QTest::newRow("English, beside") << true << false << QStringLiteral("Velarin");
    }
    void message_boxes_are_titled_and_give_the_focus_back()
    {
        QFETCH(bool, english);
        QFETCH(bool, modal);
        QFETCH(QString, title);
        QVERIFY(UseLanguage(english ? TLanguage::English : TLanguage::Russian));
        // Brings Russian back even when a failed check leaves the test early, since the other
        // tests compare Russian captions. It is declared before the frame, so the frame is
        // destroyed first.
        const auto russian = qScopeGuard([] { UseLanguage(TLanguage::Russian); });
        TMainForm frame;
        QPointer<TChildForm> child = new TProbe(false);
        // There are two buttons so that returning to the right one can be told from merely
        // focusing the first; the one given the focus is the second.
        auto* first = new QPushButton(QStringLiteral("first"), child);
        auto* second = new QPushButton(QStringLiteral("second"), child);
        second->move(0, 40);
        frame.ShowChild(child);
        frame.show();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        second->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), second);
        QString shownTitle;
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
        if (modal) {
            // AskMessageBox does not return until the box is answered, so the answer is queued
            // beforehand and runs inside the box's own loop. If no box is found, the title stays
            // empty and the comparison at the end fails.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box)
                    return;
                shownTitle = box->windowTitle();
                // The box offers only Yes and No, so Escape has to count as No.
                QTest::keyClick(box, Qt::Key_Escape);
            });
            answer = AskMessageBox(QMessageBox::Question, QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No,
                                   child, "ProbeBox");
            QCOMPARE(answer, QMessageBox::No);
        } else {
            QMessageBox* box = NewMessageBox(QMessageBox::Warning, QStringLiteral("!"), QMessageBox::Ok, child, "ProbeBox");
            // Becomes null when the box is deleted. The click on Ok must lead to that, as nothing
            // here deletes the box.
            QPointer<QMessageBox> guard(box);
            ShowMessageBoxBeside(box);
            QVERIFY(QTest::qWaitForWindowExposed(box));
            box->activateWindow();
            // The box must really be the active window first; otherwise the button might never
            // have lost the focus, and finding it there later would prove nothing.
            QTRY_VERIFY(box->isActiveWindow());
            // Read before the click, after which the box may no longer exist.
            shownTitle = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!guard);
        }
        QCOMPARE(shownTitle, title);
        QTRY_COMPARE(QApplication::focusWidget(), second);
        Q_UNUSED(first);
    }

private:
    // Removes the folder when the test object is destroyed, so the results file has a place for as
    // long as the tests run.
    QTemporaryDir FDir;

};

QTEST_MAIN(TestFrame)
#include "ui_frame.moc"
