// The digit window driven through its real buttons and keys, with the card
// draw seeded from a fixed second.

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "ui/files/play.h"
#include "ui/exercises/captionpanel.h"
#include "core/cards/cards.h"
#include "core/exercise/exercise.h"
#include "ui/exercises/formcifra.h"
#include "ui/frame/mainform.h"
#include "ui/common/openers.h"
#include "ui/files/resultsfile.h"
#include "ui_support.h"

namespace {

// Drives a digit window hosted in a real frame: a test opens it by the frame's own command, fixes
// the next card, answers with a click or key and reads the outcome from the labels, the card panel
// and the counters behind Play(). Options run from 0 to 9, and option i carries the digit (i + 1)
// % 10. The card has to be prepared before the answer, because the answer is what turns it up. The
// window pointer is good only between Open and cleanup.
constexpr int Options = 10;

using namespace velarin::uitesting;

// The one-argument function hides the shared helper of the same name, so the call has to be
// qualified to reach the two-argument one.
void PrepareDraw(int card) { velarin::uitesting::PrepareDraw(Options, card); }

// Object names count from one: option 0 is BitBtn1 and option 9 is BitBtn10, whose face is "0".
QString ButtonName(int option) { return QStringLiteral("BitBtn%1").arg(option + 1); }

} // namespace

class TestDigitWindow : public QObject
{
    Q_OBJECT

    TScratchResults FDir;
    // Owns the frame for one data row. FWindow beside it is borrowed and is not deleted here.
    std::unique_ptr<TMainForm> FFrame;
    TFormCifra* FWindow = nullptr;

    // Opened by the frame's own command, as the user opens it.
    TFormCifra* Open()
    {
        // The frame must stand before its command runs. FormCifra is read straight after N3Click,
        // so the command has to create the window before it returns.
        FFrame = ShowFrame();
        FFrame->N3Click();
        FWindow = FormCifra;
        return FWindow;
    }
    // The search goes through all descendants, which it must: the buttons sit in Panel1, not
    // directly on the window. A missing button gives null.
    QPushButton* Button(int option) const { return FWindow->findChild<QPushButton*>(ButtonName(option)); }
    QString Card() const { return FWindow->findChild<TCaptionPanel*>(QStringLiteral("Panel2"))->Caption(); }
    QString Text(const char* label) const { return velarin::uitesting::Text(FWindow, label); }
    int FocusedOption() const
    {
        // Compares widget pointers, so the result is an option index, not a digit: focus on "0"
        // gives 9. The result is -1 when the focus is on none of the ten.
        for (int i = 0; i < Options; ++i)
            if (QApplication::focusWidget() == Button(i))
                return i;
        return -1;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(FDir.IsValid()); }
    // Runs before each data row, not once per test function. The checks count answers from zero,
    // so a row must not inherit the answers of the one before.
    void init() { FDir.StartRun(1'000'000); }

    void cleanup()
    {
        FFrame.reset();
        FWindow = nullptr;
    }

    // Every element where the design puts it, with its text and font.
    void layout_matches_the_design_table_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");   // width -1: sized by its text
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fontPixels");   // 0: not checked
        // Text is a plain pointer so that null and "" can differ: null leaves the text unchecked,
        // "" demands that it be empty.
        struct R { const char* Name; const char* Parent; QRect G; const char* Text; int Font; };
        const R rows[] = {
            {"Label2", "", {80, 104, 85, 20}, "карта №:", 16},
            {"Label3", "", {176, 104, -1, 0}, "", 16},
            {"Label5", "", {296, 72, 170, 20}, "неверных ответов:", 16},
            {"Label6", "", {472, 72, -1, 0}, "", 16},
            {"Label1", "", {584, 72, 150, 20}, "верных ответов:", 16},
            {"Label4", "", {736, 72, -1, 0}, "", 16},
            {"CGauge1", "", {464, 104, 100, 100}, nullptr, 0},
            {"Panel2", "", {32, 160, 217, 241}, "", 211},
            {"Panel1", "", {304, 248, 433, 265}, nullptr, 0},
            {"BitBtn1", "Panel1", {176, 16, 75, 40}, "1", 27},
            {"BitBtn2", "Panel1", {272, 48, 75, 40}, "2", 27},
            {"BitBtn3", "Panel1", {336, 104, 75, 40}, "3", 27},
            {"BitBtn4", "Panel1", {296, 160, 75, 40}, "4", 27},
            {"BitBtn5", "Panel1", {224, 208, 75, 40}, "5", 27},
            {"BitBtn6", "Panel1", {128, 208, 75, 40}, "6", 27},
            {"BitBtn7", "Panel1", {64, 160, 75, 40}, "7", 27},
            {"BitBtn8", "Panel1", {24, 104, 75, 40}, "8", 27},
            {"BitBtn9", "Panel1", {80, 48, 75, 40}, "9", 27},
            {"BitBtn10", "Panel1", {180, 112, 75, 40}, "0", 27},
        };
        // Keeps that difference in the QString: fromUtf8("") is empty but not null, while
        // QString() is null, and the test asks isNull().
        for (const R& r : rows)
            QTest::newRow(r.Name) << QString::fromLatin1(r.Name) << QString::fromLatin1(r.Parent) << r.G
                                  << (r.Text ? QString::fromUtf8(r.Text) : QString()) << r.Font;
    }
    void layout_matches_the_design_table()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(int, fontPixels);
        TFormCifra* w = Open();
        QCOMPARE(w->objectName(), QStringLiteral("FormCifra"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Цифры"));
        QCOMPARE(w->DesignSize(), QSize(792, 554));
        QWidget* e = w->findChild<QWidget*>(name);
        QVERIFY2(e, qPrintable(name));
        CheckPlacement(w, e, parent, geometry);
        // A failed check inside a helper returns only from the helper, so the test has to ask and
        // stop by itself.
        if (QTest::currentTestFailed())
            return;
        // CGauge1 and Panel1 have null texts and skip this block. A row that gives a text to any
        // other kind of widget ends in QFAIL instead of passing unchecked.
        if (!text.isNull()) {
            if (auto* l = qobject_cast<QLabel*>(e))
                QCOMPARE(l->text(), text);
            else if (auto* b = qobject_cast<QPushButton*>(e))
                QCOMPARE(b->text(), text);
            else if (auto* c = qobject_cast<TCaptionPanel*>(e))
                QCOMPARE(c->Caption(), text);
            else
                QFAIL("element without a text");
        }
        if (fontPixels) {
            CheckDesignFont(e, fontPixels);
            if (QTest::currentTestFailed())
                return;
            // The name decides the family: labels are sans, while Panel2 and the buttons are
            // serif.
            if (name.startsWith(QLatin1String("Label")))
                QCOMPARE(e->font().family(), QStringLiteral("Liberation Sans"));
            else
                QCOMPARE(e->font().family(), QStringLiteral("Liberation Serif"));
        }
    }

    // For each drawn card, exactly one button scores it and the card shows its
    // digit; index 9 is "0" on BitBtn10.
    void only_the_drawn_digits_button_scores_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<QString>("digit");
        // Card 0 gives "1", card 8 gives "9", and card 9 gives 10 % 10, which is "0".
        for (int card = 0; card < Options; ++card)
            QTest::addRow("card %d", card) << card << QString::number((card + 1) % 10);
    }
    void only_the_drawn_digits_button_scores()
    {
        QFETCH(int, card);
        QFETCH(QString, digit);
        Open();
        for (int option = 0; option < Options; ++option) {
            // Clears the counts on every pass, so the labels below tell of one answer only. For
            // card 3, option 3 must leave Label4 at "1" and Label6 at "0", and option 4 the
            // reverse.
            Play().SetCounters(velarin::ekDigits, {});
            PrepareDraw(card);
            QTest::mouseClick(Button(option), Qt::LeftButton);
            QCOMPARE(Card(), digit);
            const bool hit = option == card;
            QVERIFY2(Text("Label4") == (hit ? "1" : "0"), qPrintable(ButtonName(option)));
            QCOMPARE(Text("Label6"), hit ? QStringLiteral("0") : QStringLiteral("1"));
            QCOMPARE(Play().Counters(velarin::ekDigits).Hits, hit ? 1 : 0);
        }
        // Ties the index to the face: the button that scored also bears the digit the card showed.
        QCOMPARE(Button(card)->text(), digit);
    }

    // Empty when opened, the digit while face up, a single space afterwards.
    void the_card_is_empty_again_after_the_reveal()
    {
        Open();
        QCOMPARE(Card(), QString());
        QCOMPARE(FWindow->Timer()->interval(), 500);
        // Card 9 is "0" and Button(3) is "4", so this answer is wrong. The later pair, card 4 with
        // Button(4), is right, which gives two cards and one hit at the end.
        PrepareDraw(9);
        QTest::mouseClick(Button(3), Qt::LeftButton);
        QCOMPARE(Card(), QStringLiteral("0"));
        QVERIFY(FWindow->Timer()->isActive());
        // The waiting macro runs the event loop, without which the timer could not fire. Its limit
        // is ten times the 500 ms interval, to leave room on a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(Card(), QStringLiteral(" "), 5000);
        QVERIFY(!FWindow->Timer()->isActive());
        PrepareDraw(4);
        QTest::mouseClick(Button(4), Qt::LeftButton);
        QCOMPARE(Card(), QStringLiteral("5"));
        QTRY_COMPARE_WITH_TIMEOUT(Card(), QStringLiteral(" "), 5000);
        QCOMPARE(Text("Label3"), QStringLiteral("2"));
        QCOMPARE(Text("Label4"), QStringLiteral("1"));
    }

    // "1" has the focus when the window comes up, also after another window
    // of its kind was ended.
    void the_first_button_has_the_focus_when_the_window_becomes_active()
    {
        Open();
        QVERIFY(FWindow);
        QCOMPARE(FocusedOption(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(FocusedOption(), 1);
        FWindow->N1Click();
        // The global reference may clear only once events are processed, hence the wait. Until
        // FWindow is assigned again it still holds the ended window's address and must not be
        // used.
        QTRY_VERIFY(!FormCifra);
        FFrame->N3Click();
        FWindow = FormCifra;
        QVERIFY(FWindow);
        QCOMPARE(FocusedOption(), 0);
    }

    // Tab and the arrow keys run round the ring 1 … 9, 0 and back to 1.
    void keys_move_the_focus_round_the_buttons_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("step");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << 1;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << -1;
        QTest::newRow("Right") << int(Qt::Key_Right) << int(Qt::NoModifier) << 1;
        QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << 1;
        QTest::newRow("Left") << int(Qt::Key_Left) << int(Qt::NoModifier) << -1;
        QTest::newRow("Up") << int(Qt::Key_Up) << int(Qt::NoModifier) << -1;
    }
    void keys_move_the_focus_round_the_buttons()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, step);
        Open();
        QCOMPARE(FocusedOption(), 0);
        // Two full rounds: the ring wraps both ways.
        for (int moves = 1; moves <= 2 * Options; ++moves) {
            // Asks for the focus widget anew at each step, since every key moves it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            // In C++ the remainder keeps the sign of the dividend, so one step back gives -1 % 10
            // = -1; adding 10 and reducing again gives 9, the "0" button. Ten steps back give 0 +
            // 10, reduced to 0.
            const int expected = ((moves * step) % Options + Options) % Options;
            QVERIFY2(FocusedOption() == expected, qPrintable(QStringLiteral("after %1 moves").arg(moves)));
        }
        // Moving the focus must not count as an answer.
        QCOMPARE(Play().Counters(velarin::ekDigits).Cards, 0);
    }

    // Space and Enter press the focused button: one answer each.
    void space_and_enter_answer_with_the_focused_button_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void space_and_enter_answer_with_the_focused_button()
    {
        QFETCH(int, key);
        Open();
        // Focus "0" (nine steps from "1") and answer a drawn 0, then a drawn 5.
        for (int i = 0; i < 9; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(FocusedOption(), 9);
        // The focused button is "0", so the drawn 0 is a hit and the drawn 5 after it a miss: two
        // cards, one right, one wrong. The focus has to stay on "0" for the second key to answer
        // with it again.
        PrepareDraw(9);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(Card(), QStringLiteral("0"));
        QCOMPARE(Text("Label3"), QStringLiteral("1"));
        QCOMPARE(Text("Label4"), QStringLiteral("1"));
        PrepareDraw(4);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(Card(), QStringLiteral("5"));
        QCOMPARE(Text("Label3"), QStringLiteral("2"));
        QCOMPARE(Text("Label4"), QStringLiteral("1"));
        QCOMPARE(Text("Label6"), QStringLiteral("1"));
        QCOMPARE(FocusedOption(), 9);
    }

    // The focused button is marked by a dotted rectangle inside its edge.
    void the_focused_button_shows_a_dotted_rectangle()
    {
        Open();
        // Counts dark pixels in row 4 from the top, leaving out 8 columns at each end to keep
        // clear of the corners. On a button 75 wide that is x = 8 to 66, 59 pixels; dark means a
        // grey value under 64 of 255.
        const auto darkOnInnerTop = [](QWidget* b) {
            const QImage image = b->grab().toImage();
            int dark = 0;
            for (int x = 8; x < image.width() - 8; ++x)
                dark += qGray(image.pixel(x, 4)) < 64;
            return dark;
        };
        const int focused = darkOnInnerTop(Button(0));
        const int unfocused = darkOnInnerTop(Button(1));
        // The unfocused button must give zero, or the count for the focused one could come from
        // its ordinary border.
        QCOMPARE(unfocused, 0);
        // Dots: about every other pixel along the top edge.
        QVERIFY2(focused > (75 - 16) / 3, qPrintable(QString::number(focused)));
        // A solid line would give all 59 pixels and fail here, while the lower bound of 59 / 3 =
        // 19 rules out a few stray dots.
        QVERIFY2(focused < 75 - 16, qPrintable(QString::number(focused)));
        QTest::keyClick(Button(0), Qt::Key_Tab);
        QCOMPARE(darkOnInnerTop(Button(0)), 0);
        // Both buttons have the same size, so the rectangle that moved must give exactly the same
        // count.
        QCOMPARE(darkOnInnerTop(Button(1)), focused);
    }
};

QTEST_MAIN(TestDigitWindow)
#include "ui_digit_window.moc"
