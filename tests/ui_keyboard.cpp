// The five windows with picture buttons played from the keyboard alone, and
// the frame's menu opened by F10 and by Alt: what a user without a mouse
// does, from opening an exercise to ending it.

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "ui/files/play.h"
#include "ui/exercises/cardform.h"
#include "ui/exercises/cardshape.h"
#include "ui/exercises/cgauge.h"
#include "ui/exercises/exerciseform.h"
#include "ui/exercises/formcifra.h"
#include "ui/exercises/formcveta.h"
#include "ui/statistics/formstatistica.h"
#include "ui/common/look.h"
#include "ui/frame/mainform.h"
#include "ui/common/openers.h"
#include "ui/exercises/pictureform.h"
#include "ui_support.h"

namespace {

using namespace velarin::uitesting;

struct TWindowCase {
    const char* Name;                 // the window's object name, also its reference picture's
    void (TMainForm::*Command)();     // the frame's command that opens it
    velarin::TExerciseKind Kind;
    const char* First;                // the option Tab enters at: top left
};

const TWindowCase Windows[] = {
    {"FormTemplate", &TMainForm::N6Click, velarin::ekBlackWhite, "ButtonWhite"},
    {"FormSerajaCarta", &TMainForm::N7Click, velarin::ekGreyBlackWhite, "ButtonWhite"},
    // The topmost tile of the heap.
    {"FormCveta", &TMainForm::N8Click, velarin::ekColours, "ButtonRed"},
    {"FormFigura", &TMainForm::N14Click, velarin::ekFigures, "SpeedButton1"},
    {"FormImocii", &TMainForm::N15Click, velarin::ekEmotions, "SpeedButton1"},
};

const Qt::Key Arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};

int Options(const TWindowCase& c) { return velarin::KindInfo(c.Kind).Options; }

// Keys as the user types them: to the open menu if there is one, else to
// whatever has the focus.
void Type(QWidget* fallback, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    QTest::keyClick(target ? target : fallback, key, modifiers);
}

QImage Shot(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The card as the window shows it: face up with option `card` (its picture
// alone, or the card face up), and named after it for a screen reader.
bool ShowsCard(const TExerciseForm* w, int card)
{
    bool named = false;
    for (const QWidget* child : w->findChildren<QWidget*>())
        named = named || child->accessibleName() == w->FaceUpName(card);
    if (const auto* cards = qobject_cast<const TCardForm*>(w))
        return named && cards->Card()->FaceUp();
    const auto* pictures = qobject_cast<const TPictureForm*>(w);
    for (int i = 0; i < pictures->Pictures().size(); ++i)
        if (pictures->Pictures()[i]->isVisible() != (i == card))
            return false;
    return named;
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

    TScratchResults FDir;
    std::unique_ptr<TMainForm> FFrame;

    TExerciseForm* FWindow = nullptr;

    // The window opened by the frame's own command in an active frame.
    TExerciseForm* Open(const QString& name)
    {
        FFrame = ShowFrame();
        (FFrame.get()->*WindowCase(Windows, name).Command)();
        FWindow = qobject_cast<TExerciseForm*>(FFrame->Client()->activeSubWindow()->widget());
        // A user's first key comes after the window is up.
        QCoreApplication::processEvents();
        return FWindow;
    }
    QAbstractButton* Button(const QString& name) const { return FWindow->findChild<QAbstractButton*>(name); }
    QAbstractButton* Button(const char* name) const { return Button(QString::fromLatin1(name)); }
    // The option button that has the focus, by name; empty for none.
    QString Focused() const
    {
        const auto* b = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        return b && FWindow->OptionButtons().contains(b) ? b->objectName() : QString();
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { Type(FFrame.get(), key, modifiers); }
    // Tab into the options, then along the rows with the right arrow, and
    // down a row once it has come round, until `name` has the focus.
    void FocusByKeys(const QString& name)
    {
        if (Focused().isEmpty())
            Press(Qt::Key_Tab);
        QSet<QString> row{Focused()};
        for (int guard = 0; Focused() != name && guard < 40; ++guard) {
            Press(Qt::Key_Right);
            if (row.contains(Focused())) {   // round the row: down
                Press(Qt::Key_Down);
                row.clear();
            }
            row.insert(Focused());
        }
        QCOMPARE(Focused(), name);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(FDir.IsValid()); }
    void init() { FDir.StartRun(1'000'000); }
    void cleanup()
    {
        FFrame.reset();
        FWindow = nullptr;
    }

    // Opened from the menu, each window looks exactly as it always has: no
    // option is marked. VELARIN_REFERENCE_OUT=<dir> writes the pictures anew.
    void windows_open_as_before_data() { AddWindowRows(Windows); }
    void windows_open_as_before()
    {
        QFETCH(QString, window);
        TExerciseForm* w = Open(window);
        QVERIFY(w);
        const QImage shot = Shot(w);
        const QString file = QStringLiteral("open-%1.png").arg(window);
        if (const QByteArray out = qgetenv("VELARIN_REFERENCE_OUT"); !out.isEmpty()) {
            QVERIFY(shot.save(QDir(QString::fromLocal8Bit(out)).filePath(file)));
            QSKIP("reference written");
        }
        const QString path = QFINDTESTDATA(QStringLiteral("reference/") + file);
        QVERIFY2(!path.isEmpty(), qPrintable(file));
        const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.size(), reference.size());
        if (shot != reference) {
            const QString seen = QDir::temp().filePath(QStringLiteral("seen-") + file);
            shot.save(seen);
            QFAIL(qPrintable(QStringLiteral("differs from %1; seen: %2").arg(path, seen)));
        }
    }

    // Nothing is focused at open; Tab enters the options at the top left one,
    // Tab again leaves them for the window, and Shift+Tab comes back to the
    // option focused last.
    void tab_enters_and_leaves_the_options_data() { AddWindowRows(Windows); }
    void tab_enters_and_leaves_the_options()
    {
        QFETCH(QString, window);
        const TWindowCase& c = WindowCase(Windows, window);
        // No option has the focus even for a moment while the window opens.
        struct TFocusLog : QObject {
            QStringList Options;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::FocusIn && o->property("option").isValid())
                    Options << o->objectName();
                return false;
            }
        } log;
        qApp->installEventFilter(&log);
        TExerciseForm* w = Open(window);
        qApp->removeEventFilter(&log);
        QVERIFY2(log.Options.isEmpty(), qPrintable(log.Options.join(QStringLiteral(", "))));
        QCOMPARE(QApplication::focusWidget(), w);
        QCOMPARE(Focused(), QString());
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), QLatin1String(c.First));
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), QString());
        QCOMPARE(QApplication::focusWidget(), w);
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Focused(), QLatin1String(c.First));
        Press(Qt::Key_Right);
        const QString moved = Focused();
        QVERIFY(moved != QLatin1String(c.First));
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Focused(), QString());
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), moved);
        QCOMPARE(Play().Counters(c.Kind).Cards, 0);
    }

    // From every option the four arrows lead somewhere; following them, every
    // option is reached from the first and the first from every option.
    void arrows_reach_every_option_and_come_back_data() { AddWindowRows(Windows); }
    void arrows_reach_every_option_and_come_back()
    {
        QFETCH(QString, window);
        const TWindowCase& c = WindowCase(Windows, window);
        TExerciseForm* w = Open(window);
        QHash<QString, QSet<QString>> next;
        for (QAbstractButton* b : w->OptionButtons())
            for (Qt::Key key : Arrows) {
                b->setFocus(Qt::TabFocusReason);
                Press(key);
                QVERIFY(!Focused().isEmpty());
                next[b->objectName()].insert(Focused());
            }
        const auto reach = [&](const QString& from) {
            QSet<QString> seen{from};
            QList<QString> todo{from};
            while (!todo.isEmpty())
                for (const QString& n : next.value(todo.takeLast()))
                    if (!seen.contains(n)) {
                        seen.insert(n);
                        todo.append(n);
                    }
            return seen;
        };
        QCOMPARE(reach(QLatin1String(c.First)).size(), Options(c));
        for (QAbstractButton* b : w->OptionButtons())
            QVERIFY2(reach(b->objectName()).contains(QLatin1String(c.First)), qPrintable(b->objectName()));
        QCOMPARE(Play().Counters(c.Kind).Cards, 0);
    }

    // An arrow goes to the nearest option in its direction and at the edge
    // round to the far end of its row or column (the next in reading order
    // where the row or column holds no other: every key says something);
    // on the colour heap the arrows run round the reading order.
    void arrows_go_to_the_nearest_option_in_their_direction_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        struct R { const char* Window; const char* From; Qt::Key Key; const char* To; };
        const R rows[] = {
            {"FormTemplate", "ButtonWhite", Qt::Key_Right, "ButtonBlack"},
            {"FormTemplate", "ButtonBlack", Qt::Key_Left, "ButtonWhite"},
            {"FormTemplate", "ButtonBlack", Qt::Key_Right, "ButtonWhite"},
            {"FormTemplate", "ButtonWhite", Qt::Key_Down, "ButtonBlack"},
            {"FormSerajaCarta", "ButtonWhite", Qt::Key_Down, "ButtonGray"},
            {"FormSerajaCarta", "ButtonWhite", Qt::Key_Right, "ButtonBlack"},
            {"FormSerajaCarta", "ButtonBlack", Qt::Key_Down, "ButtonGray"},
            {"FormSerajaCarta", "ButtonGray", Qt::Key_Right, "ButtonBlack"},
            {"FormSerajaCarta", "ButtonGray", Qt::Key_Left, "ButtonWhite"},
            {"FormSerajaCarta", "ButtonGray", Qt::Key_Down, "ButtonWhite"},
            {"FormFigura", "SpeedButton1", Qt::Key_Down, "SpeedButton3"},
            {"FormFigura", "SpeedButton3", Qt::Key_Down, "SpeedButton5"},
            {"FormFigura", "SpeedButton5", Qt::Key_Right, "SpeedButton6"},
            {"FormFigura", "SpeedButton6", Qt::Key_Up, "SpeedButton4"},
            {"FormFigura", "SpeedButton4", Qt::Key_Left, "SpeedButton3"},
            {"FormFigura", "SpeedButton2", Qt::Key_Up, "SpeedButton6"},
            {"FormImocii", "SpeedButton1", Qt::Key_Right, "SpeedButton9"},
            {"FormImocii", "SpeedButton9", Qt::Key_Right, "SpeedButton3"},
            {"FormImocii", "SpeedButton3", Qt::Key_Right, "SpeedButton6"},
            {"FormImocii", "SpeedButton6", Qt::Key_Right, "SpeedButton1"},
            {"FormImocii", "SpeedButton6", Qt::Key_Down, "SpeedButton11"},
            {"FormImocii", "SpeedButton11", Qt::Key_Down, "SpeedButton8"},
            {"FormImocii", "SpeedButton8", Qt::Key_Left, "SpeedButton7"},
            {"FormImocii", "SpeedButton10", Qt::Key_Up, "SpeedButton9"},
            {"FormImocii", "SpeedButton10", Qt::Key_Left, "SpeedButton4"},
            {"FormImocii", "SpeedButton2", Qt::Key_Down, "SpeedButton1"},
        };
        for (const R& r : rows)
            QTest::addRow("%s %s %s", r.Window, r.From, qPrintable(QKeySequence(r.Key).toString()))
                << QString::fromLatin1(r.Window) << QString::fromLatin1(r.From) << int(r.Key) << QString::fromLatin1(r.To);
        // The heap from the top tile down, and round.
        const char* heap[] = {"ButtonRed", "ButtonBlue", "ButtonYellow", "ButtonViolet",
                              "ButtonWhite", "ButtonGreen", "ButtonGray", "ButtonBlack"};
        const int n = int(std::size(heap));
        for (int i = 0; i < n; ++i) {
            const char* next = heap[(i + 1) % n];
            QTest::addRow("FormCveta %s Right", heap[i]) << "FormCveta" << heap[i] << int(Qt::Key_Right) << next;
            QTest::addRow("FormCveta %s Down", heap[i]) << "FormCveta" << heap[i] << int(Qt::Key_Down) << next;
            QTest::addRow("FormCveta %s Left", next) << "FormCveta" << next << int(Qt::Key_Left) << heap[i];
            QTest::addRow("FormCveta %s Up", next) << "FormCveta" << next << int(Qt::Key_Up) << heap[i];
        }
    }
    void arrows_go_to_the_nearest_option_in_their_direction()
    {
        QFETCH(QString, window);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        Open(window);
        FocusByKeys(from);
        Press(Qt::Key(key));
        QCOMPARE(Focused(), to);
    }

    // Space and Enter answer with the focused option as a click does: the
    // drawn card turns face up, the counters and labels follow, the reveal
    // timer runs, and the focus stays.
    void space_and_enter_answer_with_the_focused_option_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        for (const TWindowCase& w : Windows)
            for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
                QTest::addRow("%s %s", w.Name, qPrintable(QKeySequence(key).toString()))
                    << QString::fromLatin1(w.Name) << int(key);
    }
    void space_and_enter_answer_with_the_focused_option()
    {
        QFETCH(QString, window);
        QFETCH(int, key);
        const TWindowCase& c = WindowCase(Windows, window);
        TExerciseForm* w = Open(window);
        // The last option of the table, reached by keys.
        QAbstractButton* chosen = w->OptionButtons().last();
        FocusByKeys(chosen->objectName());
        const int option = chosen->property("option").toInt();
        const int n = Options(c);

        PrepareDraw(n, option);
        Press(Qt::Key(key));
        QCOMPARE(Play().Counters(c.Kind).Cards, 1);
        QCOMPARE(Play().Counters(c.Kind).Hits, 1);
        QCOMPARE(Text(w, "Label3"), QStringLiteral("1"));
        QCOMPARE(Text(w, "Label4"), QStringLiteral("1"));
        QCOMPARE(Text(w, "Label6"), QStringLiteral("0"));
        QCOMPARE(w->Gauge()->Progress(), 100);
        QVERIFY(w->Timer()->isActive());
        QVERIFY(ShowsCard(w, option));

        // Face down again, then a miss: the wrong answers count.
        w->Timer1Timer();
        const int other = (option + 1) % n;
        PrepareDraw(n, other);
        Press(Qt::Key(key));
        QCOMPARE(Play().Counters(c.Kind).Cards, 2);
        QCOMPARE(Play().Counters(c.Kind).Hits, 1);
        QCOMPARE(Text(w, "Label6"), QStringLiteral("1"));
        QCOMPARE(Text(w, "Label4"), QStringLiteral("1"));
        QCOMPARE(w->Gauge()->Progress(), 50);
        QVERIFY(ShowsCard(w, other));
        QCOMPARE(Focused(), chosen->objectName());
    }

    // A held key repeats: the repeats answer nothing, whether the key is
    // Space (answered on its release) or Enter (on its press).
    void a_held_key_answers_once_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
    }
    void a_held_key_answers_once()
    {
        QFETCH(int, key);
        Open(QStringLiteral("FormCveta"));
        Press(Qt::Key_Tab);
        QWidget* b = QApplication::focusWidget();
        const auto send = [&](QEvent::Type type, bool repeat) {
            QKeyEvent e(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r"),
                        repeat);
            QCoreApplication::sendEvent(b, &e);
        };
        send(QEvent::KeyPress, false);
        for (int i = 0; i < 5; ++i) {
            send(QEvent::KeyRelease, true);
            send(QEvent::KeyPress, true);
        }
        send(QEvent::KeyRelease, false);
        QCOMPARE(Play().Counters(velarin::ekColours).Cards, 1);
    }

    // A click answers but takes no focus: at open the window keeps it, and
    // once an option has it from the keyboard, that option keeps it.
    void a_click_gives_no_focus_data() { AddWindowRows(Windows); }
    void a_click_gives_no_focus()
    {
        QFETCH(QString, window);
        const TWindowCase& c = WindowCase(Windows, window);
        TExerciseForm* w = Open(window);
        // The topmost button of the heap is fully visible; so is every other.
        QAbstractButton* top = w->OptionButtons().last();
        QTest::mouseClick(top, Qt::LeftButton, {}, top->rect().center());
        QCOMPARE(Play().Counters(c.Kind).Cards, 1);
        QCOMPARE(QApplication::focusWidget(), w);
        Press(Qt::Key_Tab);
        QCOMPARE(Focused(), QLatin1String(c.First));
        QTest::mouseClick(top, Qt::LeftButton, {}, top->rect().center());
        QCOMPARE(Play().Counters(c.Kind).Cards, 2);
        QCOMPARE(Focused(), QLatin1String(c.First));
    }

    // The focused option shows a dotted outline inside its edge, and every
    // dot stands out from what it covers at 3:1 at least, on the light and
    // the dark desktop, whatever the picture under it; nothing else of the
    // button changes, and an unfocused button shows no mark.
    void the_focused_option_shows_a_readable_dotted_mark_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("dark");
        for (const TWindowCase& w : Windows)
            for (bool dark : {false, true})
                QTest::addRow("%s %s", w.Name, dark ? "dark" : "light") << QString::fromLatin1(w.Name) << dark;
    }
    void the_focused_option_shows_a_readable_dotted_mark()
    {
        QFETCH(QString, window);
        QFETCH(bool, dark);
        const QPalette light = QApplication::palette();
        if (dark) {
            QPalette p(QColor(53, 53, 53));
            p.setColor(QPalette::WindowText, Qt::white);
            p.setColor(QPalette::ButtonText, Qt::white);
            QApplication::setPalette(p);
        }
        auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
        TExerciseForm* w = Open(window);
        for (QAbstractButton* b : w->OptionButtons()) {
            const QImage plain = Shot(b);
            b->setFocus(Qt::TabFocusReason);
            const QImage marked = Shot(b);
            const QString name = b->objectName();
            QCOMPARE(marked.size(), plain.size());
            // The mark's outline in device pixels: one logical pixel wide.
            const qreal ratio = b->devicePixelRatioF();
            const QRectF outer = QRectF(b->rect()).adjusted(4, 4, -4, -4);
            const QRectF inner = outer.adjusted(1, 1, -1, -1);
            int dots = 0;
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < plain.width(); ++x) {
                    const QColor before = plain.pixelColor(x, y), after = marked.pixelColor(x, y);
                    if (before == after)
                        continue;
                    const QPointF at((x + 0.5) / ratio, (y + 0.5) / ratio);
                    QVERIFY2(outer.contains(at) && !inner.contains(at),
                             qPrintable(QStringLiteral("%1: changed off the mark at %2, %3").arg(name).arg(x).arg(y)));
                    QVERIFY2(look::Contrast(before, after) >= look::LineContrast,
                             qPrintable(QStringLiteral("%1: %2 on %3 at %4, %5")
                                            .arg(name, after.name(), before.name()).arg(x).arg(y)));
                    ++dots;
                }
            // Dots on about every other pixel of the outline.
            const qreal outline = 2 * (outer.width() + outer.height()) * ratio * ratio;
            QVERIFY2(dots > outline / 3 && dots < outline * 2 / 3,
                     qPrintable(QStringLiteral("%1: %2 marked pixels").arg(name).arg(dots)));
            w->setFocus();
            QVERIFY(Shot(b) == plain);
        }
    }

    // F10 or Alt alone opens the frame's menu bar; the arrows and Enter then
    // open any exercise or the statistics, end the exercise, or leave.
    void the_menu_bar_opens_from_the_keyboard_data()
    {
        QTest::addColumn<int>("opener");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("opened");   // the window now open; "" none; "-" the frame closed
        using L = QList<int>;
        const int R = Qt::Key_Right, D = Qt::Key_Down, E = Qt::Key_Return;
        QTest::newRow("F10: black-and-white") << int(Qt::Key_F10) << L{D, R, E} << "FormTemplate";
        QTest::newRow("Alt: grey-black-white") << int(Qt::Key_Alt) << L{D, R, D, E} << "FormSerajaCarta";
        QTest::newRow("F10: colours") << int(Qt::Key_F10) << L{D, R, D, D, E} << "FormCveta";
        QTest::newRow("Alt: digits") << int(Qt::Key_Alt) << L{D, D, E} << "FormCifra";
        QTest::newRow("F10: figures") << int(Qt::Key_F10) << L{D, D, D, E} << "FormFigura";
        QTest::newRow("F10: emotions") << int(Qt::Key_F10) << L{D, D, D, D, E} << "FormImocii";
        QTest::newRow("F10: statistics") << int(Qt::Key_F10) << L{R, E} << "FormStatistica";
        QTest::newRow("F10: journal") << int(Qt::Key_F10) << L{R, R, E} << "FormDnevnik";
        QTest::newRow("Alt: leave by the bar") << int(Qt::Key_Alt) << L{R, R, R, E} << "-";
        QTest::newRow("F10: leave by the work menu") << int(Qt::Key_F10) << L{D, D, D, D, D, D, E} << "-";
        QTest::newRow("F10 twice: closed again") << int(Qt::Key_F10) << L{Qt::Key_F10, D, E} << "";
        QTest::newRow("Escape closes it") << int(Qt::Key_F10) << L{Qt::Key_Escape, D, E} << "";
    }
    void the_menu_bar_opens_from_the_keyboard()
    {
        QFETCH(int, opener);
        QFETCH(QList<int>, keys);
        QFETCH(QString, opened);
        FFrame = ShowFrame();
        Press(Qt::Key(opener));
        QVERIFY(FFrame->menuBar()->activeAction());
        for (int key : keys)
            Press(Qt::Key(key));
        QCoreApplication::processEvents();
        if (opened == QLatin1String("-")) {
            QVERIFY(!FFrame->isVisible());
            return;
        }
        QVERIFY(FFrame->isVisible());
        QMdiSubWindow* active = FFrame->Client()->activeSubWindow();
        QCOMPARE(active && active->widget() ? active->widget()->objectName() : QString(), opened);
        // The keys go on to the window that opened: the frame's focus is
        // there (the offscreen platform leaves the closed menu active, where
        // an X server gives the frame back at once).
        if (!opened.isEmpty())
            QVERIFY(FFrame->focusWidget() && active->isAncestorOf(FFrame->focusWidget()));
    }

    // An exercise played and ended from the keyboard alone: F10 lights its
    // single item, Enter ends the run, which is saved, and the frame's
    // menu is back.
    void an_exercise_ends_from_the_keyboard_data()
    {
        QTest::addColumn<int>("opener");
        QTest::newRow("F10") << int(Qt::Key_F10);
        QTest::newRow("Alt") << int(Qt::Key_Alt);
    }
    void an_exercise_ends_from_the_keyboard()
    {
        QFETCH(int, opener);
        TExerciseForm* w = Open(QStringLiteral("FormCveta"));
        QPointer<TExerciseForm> window(w);
        Press(Qt::Key_Tab);
        PrepareDraw(8, 5);   // red, where Tab enters
        Press(Qt::Key_Space);
        QCOMPARE(Play().Counters(velarin::ekColours).Hits, 1);
        Press(Qt::Key(opener));
        QCOMPARE(FFrame->menuBar()->activeAction(), w->MenuItem());
        Press(Qt::Key_Return);
        QTRY_VERIFY(!window);
        QFile file(FDir.Results());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> values = file.readAll().simplified().split(' ');
        QCOMPARE(values.size(), 24);
        QCOMPARE(values.mid(8, 4), (QList<QByteArray>{"1", "1", "1", "1"}));
        QCOMPARE(FFrame->menuBar()->actions().size(), 4);
        QVERIFY(!FFrame->menuBar()->activeAction());
        // The keys' focus is back on the frame, not on a button that went.
        QCOMPARE(QApplication::focusWidget(), FFrame.get());
    }
};

QTEST_MAIN(TestKeyboard)
#include "ui_keyboard.moc"
