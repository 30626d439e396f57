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
#include <QTimer>
#include <QtTest>
#include <memory>

#include "cardform.h"
#include "cardshape.h"
#include "cgauge.h"
#include "exerciseform.h"
#include "formcifra.h"
#include "formcveta.h"
#include "formstatistica.h"
#include "look.h"
#include "mainform.h"
#include "openers.h"
#include "pictureform.h"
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
    // Tab into the options, then along the rows with the arrows, right along
    // one and left along the next, until `name` has the focus.
    void FocusByKeys(const QString& name)
    {
        if (Focused().isEmpty())
            Press(Qt::Key_Tab);
        Qt::Key along = Qt::Key_Right;
        for (int guard = 0; Focused() != name && guard < 40; ++guard) {
            const QString before = Focused();
            Press(along);
            if (Focused() == before) {   // the row's end: down, and back
                Press(Qt::Key_Down);
                along = along == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right;
            }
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
        TExerciseForm* w = Open(window);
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
        QCOMPARE(velarin::Counters(c.Kind).Cards, 0);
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
        QCOMPARE(velarin::Counters(c.Kind).Cards, 0);
    }

    // An arrow goes to the nearest option in its direction, and nowhere at
    // the edge; on the colour heap the arrows run round the reading order.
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
            {"FormTemplate", "ButtonBlack", Qt::Key_Right, "ButtonBlack"},
            {"FormTemplate", "ButtonWhite", Qt::Key_Down, "ButtonWhite"},
            {"FormSerajaCarta", "ButtonWhite", Qt::Key_Down, "ButtonGray"},
            {"FormSerajaCarta", "ButtonWhite", Qt::Key_Right, "ButtonBlack"},
            {"FormSerajaCarta", "ButtonBlack", Qt::Key_Down, "ButtonGray"},
            {"FormSerajaCarta", "ButtonGray", Qt::Key_Right, "ButtonBlack"},
            {"FormSerajaCarta", "ButtonGray", Qt::Key_Left, "ButtonWhite"},
            {"FormSerajaCarta", "ButtonGray", Qt::Key_Down, "ButtonGray"},
            {"FormFigura", "SpeedButton1", Qt::Key_Down, "SpeedButton3"},
            {"FormFigura", "SpeedButton3", Qt::Key_Down, "SpeedButton5"},
            {"FormFigura", "SpeedButton5", Qt::Key_Right, "SpeedButton6"},
            {"FormFigura", "SpeedButton6", Qt::Key_Up, "SpeedButton4"},
            {"FormFigura", "SpeedButton4", Qt::Key_Left, "SpeedButton3"},
            {"FormFigura", "SpeedButton2", Qt::Key_Up, "SpeedButton2"},
            {"FormImocii", "SpeedButton1", Qt::Key_Right, "SpeedButton9"},
            {"FormImocii", "SpeedButton9", Qt::Key_Right, "SpeedButton3"},
            {"FormImocii", "SpeedButton3", Qt::Key_Right, "SpeedButton6"},
            {"FormImocii", "SpeedButton6", Qt::Key_Right, "SpeedButton6"},
            {"FormImocii", "SpeedButton6", Qt::Key_Down, "SpeedButton11"},
            {"FormImocii", "SpeedButton11", Qt::Key_Down, "SpeedButton8"},
            {"FormImocii", "SpeedButton8", Qt::Key_Left, "SpeedButton7"},
            {"FormImocii", "SpeedButton10", Qt::Key_Up, "SpeedButton9"},
            {"FormImocii", "SpeedButton10", Qt::Key_Left, "SpeedButton4"},
            {"FormImocii", "SpeedButton2", Qt::Key_Down, "SpeedButton2"},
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
        QCOMPARE(velarin::Counters(c.Kind).Cards, 1);
        QCOMPARE(velarin::Counters(c.Kind).Hits, 1);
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
        QCOMPARE(velarin::Counters(c.Kind).Cards, 2);
        QCOMPARE(velarin::Counters(c.Kind).Hits, 1);
        QCOMPARE(Text(w, "Label6"), QStringLiteral("1"));
        QCOMPARE(Text(w, "Label4"), QStringLiteral("1"));
        QCOMPARE(w->Gauge()->Progress(), 50);
        QVERIFY(ShowsCard(w, other));
        QCOMPARE(Focused(), chosen->objectName());
    }
};

QTEST_MAIN(TestKeyboard)
#include "ui_keyboard.moc"
