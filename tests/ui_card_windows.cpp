// The three card windows driven through their real buttons, with the card
// draw seeded from a fixed second.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyle>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <map>
#include <memory>
#include <sys/stat.h>

#include "ui/files/play.h"
#include "ui/exercises/cardform.h"
#include "ui/exercises/cardshape.h"
#include "core/cards/cards.h"
#include "ui/exercises/cgauge.h"
#include "core/exercise/exercise.h"
#include "ui/exercises/formcveta.h"
#include "ui/exercises/formserajacarta.h"
#include "ui/exercises/formtemplate.h"
#include "ui/files/journalfile.h"
#include "core/journal/journalhistory.h"
#include "ui/common/look.h"
#include "ui/common/messages.h"
#include "ui/frame/mainform.h"
#include "ui/common/openers.h"
#include "ui/exercises/picturebutton.h"
#include "ui/files/resultsfile.h"
#include "ui_support.h"

namespace {

using namespace velarin::uitesting;

// One row per window. Tests compare Open with the opener functions by address, and pass Options to
// NextDraw as the number of different cards that can be drawn.
struct TWindowCase {
    const char* Name;
    const char* Caption;
    TChildForm* (*Open)();
    velarin::TExerciseKind Kind;
    int Options;
    const char* Object;   // the window's own object name, as its global reference is called
};

// The smaller windows use a prefix of the option numbers in OptionOfButton: two options are 0 and
// 1, three are 0 to 2, and the colour window uses 0 to 7. A button whose number is not below
// Options fails the button test.
const TWindowCase Windows[] = {
    {"black-and-white", "Черно-белые карты", OpenFormTemplate, velarin::ekBlackWhite, 2, "FormTemplate"},
    {"grey-black-white", "Серо-черно-белые карты", OpenFormSerajaCarta, velarin::ekGreyBlackWhite, 3,
     "FormSerajaCarta"},
    {"colour", "Цвета", OpenFormCveta, velarin::ekColours, 8, "FormCveta"},
};

// The qualification is needed: inside this namespace the one-argument function hides the shared
// helper of the same name, so an unqualified call would not find the two-argument one.
const TWindowCase& WindowCase(const QString& name) { return velarin::uitesting::WindowCase(Windows, name); }

// What each button stands for, and the colour of each option face up.
const std::map<QString, int> OptionOfButton = {
    {"ButtonWhite", 0}, {"ButtonBlack", 1}, {"ButtonGray", 2}, {"ButtonGreen", 3},
    {"ButtonYellow", 4}, {"ButtonRed", 5}, {"ButtonViolet", 6}, {"ButtonBlue", 7},
};
// Indexed by option number. Entry 7 is an invalid QColor that keeps the array complete, so a test
// must handle option 7 on its own before it compares a card with this table.
const QColor FillOfOption[] = {
    QColor(255, 255, 255), QColor(0, 0, 0), QColor(128, 128, 128), QColor(0, 128, 0),
    QColor(255, 255, 0), QColor(255, 0, 0), QColor(64, 0, 128), QColor(),   // 7: the highlight colour
};

// Grabs the card's rectangle through the window, so pixels the shape leaves unpainted carry the
// window's background. Coordinates in the result are the card's own: for a 185 × 273 card the
// centre is (92, 136). The window must have a TCardShape named Shape1, as the pointer is used
// unchecked.
QImage CardPicture(QWidget* window)
{
    auto* shape = window->findChild<TCardShape*>(QStringLiteral("Shape1"));
    return window->grab(QRect(shape->mapTo(window, QPoint(0, 0)), shape->size())).toImage();
}

// Gives null for a name the window does not have. The tile test checks for that; the click tests
// hand the result straight to QTest::mouseClick, so their names must exist in the window under
// test.
QAbstractButton* Button(QWidget* window, const QString& name)
{
    return window->findChild<QAbstractButton*>(name);
}

// For mouse events sent to the native window instead of to a widget: Qt then finds the receiving
// button itself, as it does with a real click.
QPoint CentreInWindow(QWidget* window, QWidget* child)
{
    return child->mapTo(window, child->rect().center());
}

} // namespace

// Holds one window at a time, in FWindow. Ending an exercise makes the window delete itself later,
// so a test that does this first runs the deferred deletion, checks that its QPointer is null, and
// then calls FWindow.release(). Without the release, cleanup would delete the same object a second
// time.
class TestCardWindows : public QObject
{
    Q_OBJECT

    TScratchResults FDir;
    // Path of the regular results file, set once for the whole run. Tests that point the program
    // at another path leave this member as it is.
    QString FResults;
    // Owns the window under test until a test releases it after the window has deleted itself.
    std::unique_ptr<TCardForm> FWindow;

    // ShowAlone receives FWindow itself, so the opened window ends up owned there; the returned
    // pointer is just for use within the test.
    TCardForm* Open(const QString& name) { return ShowAlone(FWindow, WindowCase(name).Open); }
    // Data functions call this without arguments. The qualified name is required, since the member
    // hides the helper of the same name.
    static void AddWindowRows() { velarin::uitesting::AddWindowRows(Windows); }

private Q_SLOTS:
    // Runs once before the tests. A failed check here makes Qt Test skip the test functions, so
    // none of them runs without a usable scratch folder.
    void initTestCase()
    {
        QVERIFY(FDir.IsValid());
        FResults = FDir.Results();
        SetResultsFilePath(FResults.toStdString());
    }

    // Qt Test calls this before each data row, so each row begins at the start of the same card
    // sequence and not where the row before it stopped. The expected draws in the data tables
    // depend on this.
    void init() { FDir.StartRun(0); }

    // Runs after a failed row too, which matters because a failed check leaves the test function
    // at once. The palette is the application's, so a colour set by the highlight test would
    // otherwise leak into later tests. The window goes first and does not see the palette change.
    void cleanup()
    {
        FWindow.reset();
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    // Every element where its table puts it, with the texts and fonts given.
    void layout_matches_the_design_tables_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");   // width -1: sized by its text
        QTest::addColumn<QString>("text");
        // A null Text marks an element that is no label, whose text is not compared with the
        // table. An empty string marks a label that must start out empty.
        struct R { const char* Window; const char* Name; const char* Parent; QRect G; const char* Text; };
        // Rows with Panel1 as parent are placed relative to the panel. In the black-and-white
        // window ButtonWhite at (24, 32) in a panel at (384, 128) therefore lies at (408, 160) in
        // the window. The buttons of the colour window appear again, with the same rectangles, in
        // the test of overlapping buttons.
        const R rows[] = {
            {"black-and-white", "Label2", "", {96, 96, 80, 20}, "карта №"},
            {"black-and-white", "Label3", "", {193, 94, -1, 0}, ""},
            {"black-and-white", "Shape1", "", {72, 136, 185, 273}, nullptr},
            {"black-and-white", "Panel1", "", {384, 128, 249, 121}, nullptr},
            {"black-and-white", "ButtonWhite", "Panel1", {24, 32, 89, 65}, nullptr},
            {"black-and-white", "ButtonBlack", "Panel1", {136, 32, 89, 65}, nullptr},
            {"black-and-white", "Label5", "", {304, 344, 170, 20}, "неверных ответов:"},
            {"black-and-white", "Label6", "", {480, 344, -1, 0}, ""},
            {"black-and-white", "Label1", "", {560, 344, 150, 20}, "верных ответов:"},
            {"black-and-white", "Label4", "", {720, 344, -1, 0}, ""},
            {"black-and-white", "CGauge1", "", {464, 392, 100, 100}, nullptr},
            {"grey-black-white", "Label2", "", {120, 96, 80, 20}, "карта №"},
            {"grey-black-white", "Label3", "", {224, 96, -1, 0}, ""},
            {"grey-black-white", "Shape1", "", {88, 136, 185, 273}, nullptr},
            {"grey-black-white", "Panel1", "", {400, 64, 265, 177}, nullptr},
            {"grey-black-white", "ButtonWhite", "Panel1", {16, 24, 89, 65}, nullptr},
            {"grey-black-white", "ButtonBlack", "Panel1", {160, 24, 89, 65}, nullptr},
            {"grey-black-white", "ButtonGray", "Panel1", {88, 96, 89, 65}, nullptr},
            {"grey-black-white", "Label5", "", {336, 320, 170, 20}, "неверных ответов:"},
            {"grey-black-white", "Label6", "", {512, 320, -1, 0}, ""},
            {"grey-black-white", "Label1", "", {560, 320, 150, 20}, "верных ответов:"},
            {"grey-black-white", "Label4", "", {712, 320, -1, 0}, ""},
            {"grey-black-white", "CGauge1", "", {472, 376, 100, 100}, nullptr},
            {"colour", "Label2", "", {56, 48, 85, 20}, "карта №:"},
            {"colour", "Label3", "", {168, 48, -1, 0}, ""},
            {"colour", "Shape1", "", {48, 120, 185, 273}, nullptr},
            {"colour", "Panel1", "", {368, 32, 321, 297}, nullptr},
            {"colour", "ButtonRed", "Panel1", {56, 24, 89, 65}, nullptr},
            {"colour", "ButtonWhite", "Panel1", {48, 120, 89, 65}, nullptr},
            {"colour", "ButtonViolet", "Panel1", {192, 96, 89, 65}, nullptr},
            {"colour", "ButtonYellow", "Panel1", {72, 80, 89, 65}, nullptr},
            {"colour", "ButtonBlue", "Panel1", {136, 56, 89, 65}, nullptr},
            {"colour", "ButtonBlack", "Panel1", {88, 208, 89, 65}, nullptr},
            {"colour", "ButtonGray", "Panel1", {160, 176, 89, 65}, nullptr},
            {"colour", "ButtonGreen", "Panel1", {112, 152, 89, 65}, nullptr},
            {"colour", "Label5", "", {304, 384, 170, 20}, "неверных ответов:"},
            {"colour", "Label6", "", {488, 384, -1, 0}, ""},
            {"colour", "Label1", "", {592, 384, 150, 20}, "верных ответов:"},
            {"colour", "Label4", "", {760, 384, -1, 0}, ""},
            {"colour", "CGauge1", "", {488, 416, 100, 100}, nullptr},
        };
        // Window and element name together make the row's tag, since names such as Label2 occur in
        // each window. The texts go through fromUtf8 because they hold Cyrillic letters.
        for (const R& r : rows)
            QTest::addRow("%s %s", r.Window, r.Name)
                << QString::fromLatin1(r.Window) << QString::fromLatin1(r.Name) << QString::fromLatin1(r.Parent)
                << r.G << (r.Text ? QString::fromUtf8(r.Text) : QString());
    }
    void layout_matches_the_design_tables()
    {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        TCardForm* w = Open(window);
        QCOMPARE(w->windowTitle(), QString::fromUtf8(WindowCase(window).Caption));
        QCOMPARE(w->size(), QSize(792, 554));
        auto* e = w->findChild<QWidget*>(name);
        QVERIFY2(e, qPrintable(name));
        // The check macros inside the helper return from the helper alone. The failure has to be
        // asked for afterwards, or this function would go on with an element already known to be
        // wrong.
        CheckPlacement(w, e, parent, geometry);
        if (QTest::currentTestFailed())
            return;
        // The cast picks the checks by the element's real type: labels get text and font, buttons
        // the block below, and the card, the panel and the gauge are done after their placement.
        if (auto* label = qobject_cast<QLabel*>(e)) {
            QCOMPARE(label->text(), text);
            CheckDesignFont(label, 16);
        }
        // The caption is empty because the button shows a picture. Not being checkable means a
        // click cannot leave it in a pressed state.
        if (auto* b = qobject_cast<QAbstractButton*>(e)) {
            QVERIFY(b->text().isEmpty());
            QCOMPARE(b->focusPolicy(), Qt::TabFocus);   // from the keyboard only
            QVERIFY(!b->isCheckable());
        }
    }

    // The window's option buttons are exactly those of its option table.
    void each_window_has_one_button_per_option_data() { AddWindowRows(); }
    // Shows a one-to-one match between buttons and options: there are n buttons, each number is
    // below n, and n different numbers are seen. With n = 3 that leaves just 0, 1 and 2, so a
    // ButtonGreen (3) or a second ButtonBlack would fail.
    void each_window_has_one_button_per_option()
    {
        QFETCH(QString, window);
        TCardForm* w = Open(window);
        // Comparing two truth values tests both directions: the global reference must point at
        // this window when its opener was used, and must not when another one was. For the grey
        // case both this line and the next expect false on each side.
        QCOMPARE(WindowCase(window).Open == OpenFormCveta, FormCveta == w);
        QCOMPARE(WindowCase(window).Open == OpenFormTemplate, FormTemplate == w);
        const int n = WindowCase(window).Options;
        QCOMPARE(w->OptionButtons().size(), n);
        QSet<int> seen;
        for (QAbstractButton* b : w->OptionButtons()) {
            // Looked up before at(), which would throw for an unknown name; this way the failure
            // names the button.
            QVERIFY2(OptionOfButton.count(b->objectName()), qPrintable(b->objectName()));
            const int option = OptionOfButton.at(b->objectName());
            QVERIFY(option < n);
            seen.insert(option);
        }
        QCOMPARE(seen.size(), n);
        QCOMPARE(w->objectName(), QString::fromLatin1(WindowCase(window).Object));
        QCOMPARE(w->findChild<QAction*>(QStringLiteral("N1"))->text(), QStringLiteral("Завершение упражнения"));
        QCOMPARE(w->MenuItem()->objectName(), QStringLiteral("N1"));
    }

    // An element looked up under a name or type the window's table does not
    // hold ends the program naming it, in a release build as well: run in a
    // child process of this test, which must die saying what is missing.
    void missing_element_ends_the_program_naming_it_data()
    {
        // The value selects the branch the child process takes, and travels to it in an
        // environment variable.
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("no such name") << "name" << QByteArray("no element Label9 of type QLabel");
        // Label3 does exist in this window, as a label, so this lookup can fail on the type alone.
        QTest::newRow("another type") << "type" << QByteArray("no element Label3 of type TCGauge");
    }
    // One function plays two roles. The parent finds the variable unset and starts its own
    // executable with the variable set; the child runs this same row, enters the branch below and
    // is expected to die inside Element.
    void missing_element_ends_the_program_naming_it()
    {
        QFETCH(QString, lookup);
        QFETCH(QByteArray, said);
        if (const QString child = qEnvironmentVariable("VELARIN_MISSING_ELEMENT"); !child.isEmpty()) {
            // Built directly on the stack and never shown: the lookup needs the window's elements,
            // not a visible window.
            TFormTemplate w;
            if (child == QLatin1String("name"))
                w.Element<QLabel>("Label9");
            else
                w.Element<TCGauge>("Label3");
            return;   // the lookup returned: the parent sees a normal exit
        }
        QProcess process;
        // A process environment replaces the inherited one completely, so the child's is a copy of
        // the parent's with additions. Settings the parent runs under, such as the choice of Qt
        // platform plugin, stay in force.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELARIN_MISSING_ELEMENT"), lookup);
        // The child's death is expected: no stack trace, no core.
        env.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
        env.insert(QStringLiteral("QTEST_DISABLE_CORE_DUMP"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        // Qt Test takes "function:tag" on its command line and runs just that data row. The tag
        // may hold spaces, as it is passed as a single argument and no shell splits it.
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("missing_element_ends_the_program_naming_it:") + QString::fromLatin1(QTest::currentDataTag())});
        // Also false when the program cannot be started. The limit of 60 seconds keeps a hanging
        // child from blocking the whole run.
        QVERIFY(process.waitForFinished(60000));
        // Both streams are joined because Qt Test takes over message output while a test runs and
        // writes it to its own log, which by default is standard output.
        const QByteArray err = process.readAllStandardError() + process.readAllStandardOutput();
        // CrashExit tells death by a signal from an ordinary end. A child that merely failed a
        // check would return a nonzero code and still count as a normal exit, so it could not pass
        // for the expected death.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QVERIFY2(err.contains(said), err.constData());
    }

    // Each option button shows, centred, an 85 × 62 raised tile of its own
    // face colour: a 5-pixel bevel, light along the top and left, dark along
    // the right and bottom. Black can only be lit (bevel on top and left), or
    // framed in grey on all four sides in the colour window.
    void buttons_show_raised_tiles_of_their_colour_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QColor>("face");
        QTest::addColumn<QString>("edges");   // raised, lit (top and left only) or framed (grey all round)
        const struct {
            const char* Window;
            const char* Button;
            QColor Face;
            const char* Edges;
        } rows[] = {
            {"black-and-white", "ButtonWhite", QColor(252, 252, 252), "raised"},
            {"black-and-white", "ButtonBlack", QColor(0, 0, 0), "lit"},
            {"grey-black-white", "ButtonWhite", QColor(252, 252, 252), "raised"},
            {"grey-black-white", "ButtonBlack", QColor(0, 0, 0), "lit"},
            {"grey-black-white", "ButtonGray", QColor(113, 113, 113), "raised"},
            {"colour", "ButtonWhite", QColor(252, 252, 252), "raised"},
            {"colour", "ButtonBlack", QColor(0, 0, 0), "framed"},
            {"colour", "ButtonGray", QColor(113, 113, 113), "raised"},
            {"colour", "ButtonGreen", QColor(2, 151, 49), "raised"},
            {"colour", "ButtonYellow", QColor(255, 255, 51), "raised"},
            {"colour", "ButtonRed", QColor(255, 2, 2), "raised"},
            {"colour", "ButtonViolet", QColor(53, 2, 150), "raised"},
            {"colour", "ButtonBlue", QColor(2, 5, 199), "raised"},
        };
        for (const auto& r : rows)
            QTest::addRow("%s %s", r.Window, r.Button)
                << QString::fromLatin1(r.Window) << QString::fromLatin1(r.Button) << r.Face
                << QString::fromLatin1(r.Edges);
    }
    void buttons_show_raised_tiles_of_their_colour()
    {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(QColor, face);
        QFETCH(QString, edges);
        TCardForm* w = Open(window);
        // The cast gives null both for an unknown name and for a button of another class, so the
        // next check covers the two.
        auto* b = qobject_cast<TPictureButton*>(Button(w, button));
        QVERIFY(b);
        QCOMPARE(b->size(), QSize(89, 65));
        QVERIFY(b->text().isEmpty());
        const QImage tile = b->Picture().toImage();
        QCOMPARE(tile.size(), QSize(85, 62));
        // (42, 31) is the middle of an 85 × 62 tile, far inside the bevel, so this reads the plain
        // face.
        QCOMPARE(tile.pixelColor(42, 31), face);
        // Centred on the button.
        QCOMPARE(b->grab().toImage().pixelColor(44, 33), face);

        // Sum of the three channels, 0 to 765. A white face of 252 per channel gives 756, which
        // leaves room for a lighter edge; a pure 255 could not have one.
        const auto brightness = [](const QColor& c) { return c.red() + c.green() + c.blue(); };
        // Black also has three equal channels, so it is excluded explicitly. Otherwise a black
        // tile without a frame would pass as framed.
        const auto grey = [](const QColor& c) { return c.red() == c.green() && c.green() == c.blue() && c.red() > 0; };
        // Each edge is sampled at its middle, away from the corners where light and dark sides
        // meet. The last column is 85 - 1 = 84 and the last row 62 - 1 = 61.
        const QColor top = tile.pixelColor(42, 0), left = tile.pixelColor(0, 31);
        const QColor right = tile.pixelColor(84, 31), bottom = tile.pixelColor(42, 61);
        if (edges == QLatin1String("framed")) {
            for (const QColor& c : {top, left, right, bottom})
                QVERIFY2(grey(c), qPrintable(c.name()));
        } else {
            QVERIFY(brightness(top) > brightness(face));
            QVERIFY(brightness(left) > brightness(face));
            // Nothing is darker than a black face, whose brightness is 0. For such a tile the
            // right and bottom edges must equal the face instead of being darker than it.
            if (edges == QLatin1String("lit")) {
                QCOMPARE(right, face);
                QCOMPARE(bottom, face);
            } else {
                QVERIFY(brightness(right) < brightness(face));
                QVERIFY(brightness(bottom) < brightness(face));
            }
        }
        // The bevel is five pixels deep.
        QVERIFY(tile.pixelColor(42, 4) != face);
        QVERIFY(tile.pixelColor(4, 31) != face);
        // Pixels 0 to 4 belong to the bevel and pixel 5 is the first of the face. Depth is
        // measured at the top and left because a lit tile has no visible bevel on the other two
        // sides.
        QCOMPARE(tile.pixelColor(42, 5), face);
        QCOMPARE(tile.pixelColor(5, 31), face);
    }

    // Seeded at second 0 the draws are: of 2 always 0; of 3: 1, 2, 2, 0, 1;
    // of 8: 2, 6, 0, 4, 6, 6.
    void answers_update_labels_and_gauge_data()
    {
        QTest::addColumn<QString>("window");
        // The five lists run in parallel: entry i of the other four is what the window must show
        // after click i.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("card");     // Label3 after each click
        QTest::addColumn<QStringList>("wrong");    // Label6
        QTest::addColumn<QStringList>("correct");  // Label4
        QTest::addColumn<QList<int>>("gauge");
        QTest::newRow("first answer right")
            << "black-and-white" << QStringList{"ButtonWhite"} << QStringList{"1"} << QStringList{"0"}
            << QStringList{"1"} << QList<int>{100};
        // The draws are 0, 0, 0, so black (1) misses twice and white (0) hits once: one of three
        // is 33.3 percent, shown as 33.
        QTest::newRow("wrong answers keep the gauge at 0, then a hit shows 33")
            << "black-and-white" << QStringList{"ButtonBlack", "ButtonBlack", "ButtonWhite"}
            << QStringList{"1", "2", "3"} << QStringList{"1", "2", "2"} << QStringList{"0", "0", "1"}
            << QList<int>{0, 0, 33};
        // The draws are 1, 2, 2. Black (1) and grey (2) hit, white (0) misses the third card, and
        // 2 of 3 is 66.7 percent; 66 shows that the gauge truncates and does not round to 67.
        QTest::newRow("two of three truncates to 66")
            << "grey-black-white" << QStringList{"ButtonBlack", "ButtonGray", "ButtonWhite"}
            << QStringList{"1", "2", "3"} << QStringList{"0", "0", "1"} << QStringList{"1", "2", "2"}
            << QList<int>{100, 100, 66};
        // The draws are 2, 6, 0, 4. Grey (2) hits, red (5) misses, white (0) hits and green (3)
        // misses, which gives 1/1, 1/2, 2/3 and 2/4, or 100, 50, 66 and 50.
        QTest::newRow("a miss after a hit lowers the gauge")
            << "colour" << QStringList{"ButtonGray", "ButtonRed", "ButtonWhite", "ButtonGreen"}
            << QStringList{"1", "2", "3", "4"} << QStringList{"0", "1", "1", "2"}
            << QStringList{"1", "1", "2", "2"} << QList<int>{100, 50, 66, 50};
    }
    void answers_update_labels_and_gauge()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, card);
        QFETCH(QStringList, wrong);
        QFETCH(QStringList, correct);
        QFETCH(QList<int>, gauge);
        TCardForm* w = Open(window);
        // The labels stay empty, without a zero, until the first answer is given.
        for (const char* name : {"Label3", "Label6", "Label4"})
            QVERIFY(Text(w, name).isEmpty());
        QCOMPARE(w->Gauge()->Progress(), 0);
        const auto* label3 = w->findChild<QLabel*>(QStringLiteral("Label3"));
        // Taken before the first click, as the label is resized whenever its text changes.
        const int left = label3->x();
        for (int i = 0; i < clicks.size(); ++i) {
            QTest::mouseClick(Button(w, clicks[i]), Qt::LeftButton);
            QCOMPARE(Text(w, "Label3"), card[i]);
            QCOMPARE(Text(w, "Label6"), wrong[i]);
            QCOMPARE(Text(w, "Label4"), correct[i]);
            QCOMPARE(w->Gauge()->Progress(), gauge[i]);
        }
        // Sized to the text, the left edge kept.
        QCOMPARE(label3->x(), left);
        // The label starts without text, so a width that was not refreshed after an answer would
        // cut off the number.
        QCOMPARE(label3->width(), label3->sizeHint().width());
        QVERIFY(label3->width() > 0);
    }

    // Many answers on every button: a hit exactly when the button's option is
    // the drawn card, and the card shows that card's colour.
    void hits_only_on_the_drawn_cards_button_data() { AddWindowRows(); }
    void hits_only_on_the_drawn_cards_button()
    {
        QFETCH(QString, window);
        TCardForm* w = Open(window);
        const int n = WindowCase(window).Options;
        int hits = 0;
        for (int round = 0; round < 6; ++round) {
            for (QAbstractButton* b : w->OptionButtons()) {
                // NextDraw tells the coming card without using it up, so it has to be asked before
                // the click, which draws that card.
                const int drawn = NextDraw(n);
                const bool hit = OptionOfButton.at(b->objectName()) == drawn;
                QTest::mouseClick(b, Qt::LeftButton);
                hits += hit;
                QCOMPARE(Text(w, "Label4"), QString::number(hits));
                QVERIFY(w->Card()->FaceUp());
                // Option 7 has no fixed colour; its card takes the highlight of the palette's
                // active group, so the expected value is read from the palette at the moment of
                // comparison.
                const QColor expected = drawn == 7 ? QApplication::palette().color(QPalette::Active, QPalette::Highlight)
                                                   : FillOfOption[drawn];
                QCOMPARE(CardPicture(w).pixelColor(92, 136), expected);
            }
        }
        // Keeps the loop from passing on misses alone. With two options each draw is 0, so
        // ButtonWhite hits once a round, 6 of 12 answers.
        QVERIFY(hits > 0);
    }

    // The blue card is the active title bar's colour read when painted, and
    // only ButtonBlue scores it.
    void blue_card_follows_the_highlight_colour()
    {
        TCardForm* w = Open(QStringLiteral("colour"));
        QPalette pal = QApplication::palette();
        // The palette is changed before the first card is drawn and is put back by cleanup.
        pal.setColor(QPalette::Active, QPalette::Highlight, QColor(10, 36, 106));
        QApplication::setPalette(pal);
        // Miss the 7s on every other button first.
        int misses = 0;
        for (QAbstractButton* b : w->OptionButtons()) {
            if (b->objectName() == QLatin1String("ButtonBlue"))
                continue;
            // Throws away draws until a blue card is next, without answering, so the labels do not
            // move. The loop ends because NextDraw only looks ahead while DrawCard moves the
            // sequence on.
            while (NextDraw(8) != 7)
                velarin::DrawCard(8);
            QTest::mouseClick(b, Qt::LeftButton);
            ++misses;
            // Seven buttons other than ButtonBlue are tried, each against a blue card, so the
            // misses climb from 1 to 7 while the hits stay at 0.
            QCOMPARE(Text(w, "Label4"), QStringLiteral("0"));
            QCOMPARE(Text(w, "Label6"), QString::number(misses));
        }
        while (NextDraw(8) != 7)
            velarin::DrawCard(8);
        QTest::mouseClick(Button(w, QStringLiteral("ButtonBlue")), Qt::LeftButton);
        QCOMPARE(Text(w, "Label4"), QStringLiteral("1"));
        QCOMPARE(CardPicture(w).pixelColor(92, 136), QColor(10, 36, 106));
        // A new colour scheme shows on the next paint of the same card.
        pal.setColor(QPalette::Active, QPalette::Highlight, QColor(200, 30, 90));
        // No answer comes between the two pictures, so the new colour can come only from painting.
        // A card that stored its colour when it was drawn would still show the old one.
        QApplication::setPalette(pal);
        QCOMPARE(CardPicture(w).pixelColor(92, 136), QColor(200, 30, 90));
    }

    // Face down: only white hatch lines and the window's background inside
    // the outline; the outline is black.
    void card_is_hatched_face_down_data() { AddWindowRows(); }
    void card_is_hatched_face_down()
    {
        QFETCH(QString, window);
        TCardForm* w = Open(window);
        // Used before the first answer and again after a card has been turned back. A failed check
        // inside leaves just the lambda, but the failure is still recorded for the row.
        const auto check = [w] {
            const QImage card = CardPicture(w);
            const QColor face = w->palette().color(QPalette::Window);
            int white = 0, ground = 0;
            // The sampled area, 120 × 210 = 25200 pixels, keeps at least 30 pixels from the
            // outline, so neither the black line nor the rounded corners fall into it.
            for (int y = 30; y < 240; ++y)
                for (int x = 30; x < 150; ++x) {
                    const QColor c = card.pixelColor(x, y);
                    white += c == Qt::white;
                    ground += c == face;
                    QVERIFY2(c == Qt::white || c == face, qPrintable(c.name()));
                }
            // The pixel check above would accept a plain white or a plain background fill. Asking
            // for more than 1000 pixels of each colour proves that there is a pattern.
            QVERIFY(white > 1000 && ground > 1000);
            // The outline is read at the middle of the four sides; for a 185 × 273 card the last
            // column is 184 and the last row 272.
            QCOMPARE(card.pixelColor(92, 0), QColor(Qt::black));
            QCOMPARE(card.pixelColor(0, 136), QColor(Qt::black));
            QCOMPARE(card.pixelColor(184, 136), QColor(Qt::black));
            QCOMPARE(card.pixelColor(92, 272), QColor(Qt::black));
            // The rounded corner leaves the very corner to the background.
            QCOMPARE(card.pixelColor(1, 1), face);
        };
        check();
        QTest::mouseClick(w->OptionButtons().first(), Qt::LeftButton);
        QVERIFY(w->Card()->FaceUp());
        // Stopping the timer and calling its handler directly turns the card at once, without a
        // wait of 500 ms and without a later timeout in the middle of the second check.
        w->Timer()->stop();
        w->Timer1Timer();
        QVERIFY(!w->Card()->FaceUp());
        check();
    }

    // The reveal timer: one shot of 500 ms, not restarted by a click while it
    // runs; both cards go face down when the first countdown ends.
    void second_click_during_reveal_keeps_the_first_countdown_data() { AddWindowRows(); }
    void second_click_during_reveal_keeps_the_first_countdown()
    {
        QFETCH(QString, window);
        TCardForm* w = Open(window);
        QTimer* timer = w->findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 500);
        QVERIFY(timer->isSingleShot());
        QVERIFY(!timer->isActive());
        // Connected before the first click, so that no timeout can go uncounted.
        QSignalSpy fired(timer, &QTimer::timeout);
        QElapsedTimer since;
        QTest::mouseClick(w->OptionButtons().first(), Qt::LeftButton);
        // Started after the click has started the timer, so the measured time is never longer than
        // the timer's own and the bound below errs on the generous side.
        since.start();
        QVERIFY(timer->isActive());
        QTest::qWait(150);
        // Asked before the click, which draws this card. The second card must replace the first at
        // once, although the countdown of the first is still running.
        const int drawn = NextDraw(WindowCase(window).Options);
        QTest::mouseClick(w->OptionButtons().last(), Qt::LeftButton);
        // A restart would put the remaining time back near 500.
        const qint64 bound = 500 - since.elapsed() + 20;
        QVERIFY2(timer->remainingTime() <= bound,
                 qPrintable(QStringLiteral("%1 > %2").arg(timer->remainingTime()).arg(bound)));
        // A drawn 7 is not compared, as the table holds no colour for it.
        if (drawn != 7)
            QCOMPARE(w->Card()->FaceColour(), FillOfOption[drawn]);
        QVERIFY(fired.wait(1000));
        QCOMPARE(fired.count(), 1);
        QVERIFY(!w->Card()->FaceUp());
        QVERIFY(!timer->isActive());
        QCOMPARE(Text(w, "Label3"), QStringLiteral("2"));
        // Longer than a full countdown, so a second one begun by the second click would have ended
        // by now and raised the count.
        QTest::qWait(600);
        QCOMPARE(fired.count(), 1);
    }

    // A double click is two answers; a press alone is none; the button does
    // not stay down.
    void double_click_answers_twice_data() { AddWindowRows(); }
    void double_click_answers_twice()
    {
        QFETCH(QString, window);
        TCardForm* w = Open(window);
        QAbstractButton* b = w->OptionButtons().first();
        const QPoint at = CentreInWindow(w, b);
        // Press and release go to the native window separately, which makes it possible to look at
        // the label while the button is down.
        QTest::mousePress(w->windowHandle(), Qt::LeftButton, {}, at);
        QVERIFY(Text(w, "Label3").isEmpty());
        QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(Text(w, "Label3"), QStringLiteral("1"));
        // Sends press, release, press and release, with the second press as a double click. That
        // adds two answers to the one already given, hence "3".
        QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(Text(w, "Label3"), QStringLiteral("3"));
        QVERIFY(!b->isDown());
        QVERIFY(!b->isChecked());
    }

    // Where buttons of the heap overlap, the click belongs to the one later in
    // the heap's order.
    void click_on_the_heap_lands_on_the_topmost_button()
    {
        struct B { const char* Name; QRect R; };
        // The same rectangles as in the layout table, in stacking order, relative to the panel. A
        // change to the design has to be made in both tables.
        const B heap[] = {   // bottom to top
            {"ButtonRed", {56, 24, 89, 65}},     {"ButtonWhite", {48, 120, 89, 65}},
            {"ButtonViolet", {192, 96, 89, 65}}, {"ButtonYellow", {72, 80, 89, 65}},
            {"ButtonBlue", {136, 56, 89, 65}},   {"ButtonBlack", {88, 208, 89, 65}},
            {"ButtonGray", {160, 176, 89, 65}},  {"ButtonGreen", {112, 152, 89, 65}},
        };
        TCardForm* w = Open(QStringLiteral("colour"));
        QWidget* panel = w->findChild<QWidget*>(QStringLiteral("Panel1"));
        int answers = 0, hits = 0, overlaps = 0;
        // Takes each pair once, with j above i, and clicks the middle of the area the two share.
        for (std::size_t i = 0; i < std::size(heap); ++i)
            for (std::size_t j = i + 1; j < std::size(heap); ++j) {
                const QRect both = heap[i].R & heap[j].R;
                if (both.isEmpty())
                    continue;
                ++overlaps;
                const QPoint p = both.center();
                // The topmost button is searched in the whole heap instead of assuming j, because
                // a third button may cover the point. ButtonWhite and ButtonBlue share the single
                // pixel (136, 120), which ButtonYellow covers too; the last one containing it,
                // ButtonBlue, is expected.
                const char* top = nullptr;
                for (const B& b : heap)
                    if (b.R.contains(p))
                        top = b.Name;
                const QString expected = QString::fromLatin1(top);
                // Checks the widget order first, then the click below goes through the native
                // window, so that Qt's own delivery must choose the same button.
                QCOMPARE(panel->childAt(p)->objectName(), expected);
                const int drawn = NextDraw(8);
                QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, panel->mapTo(w, p));
                ++answers;
                hits += OptionOfButton.at(expected) == drawn;
                QCOMPARE(Text(w, "Label3"), QString::number(answers));
                QCOMPARE(Text(w, "Label4"), QString::number(hits));
            }
        // Guards against a loop that finds nothing to click. The rectangles above give eleven
        // overlapping pairs.
        QVERIFY(overlaps >= 8);
    }

    // Ending the run: saved only with a correct answer; the counters reset
    // only then; the window goes in every case.
    void ending_saves_only_runs_with_a_hit_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("file");    // empty: no file written
        QTest::addColumn<int>("hitsAfter");
        QTest::addColumn<int>("cardsAfter");
        // Both draws are 0, so white hits and black misses. In the file this kind's "1 2" stands
        // twice at the very front.
        QTest::newRow("black-and-white 1 of 2")
            << "black-and-white" << QStringList{"ButtonWhite", "ButtonBlack"}
            << "1 2 1 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 " << 0 << 0;
        // The draws are 2, 6, 0: grey hits, red misses, white hits. The "2 3" stands twice after
        // eight zeros, the places of other kinds, which must stay untouched.
        QTest::newRow("colour 2 of 3")
            << "colour" << QStringList{"ButtonGray", "ButtonRed", "ButtonWhite"}
            << "0 0 0 0 0 0 0 0 2 3 2 3 0 0 0 0 0 0 0 0 0 0 0 0 " << 0 << 0;
        // The draws are 1, 2, 2, 0: white (0) misses three times and grey (2) misses the last.
        // With no hit there is no file, and the four cards remain in the counters.
        QTest::newRow("no hit in four cards")
            << "grey-black-white" << QStringList{"ButtonWhite", "ButtonWhite", "ButtonWhite", "ButtonGray"}
            << QString() << 0 << 4;
    }
    void ending_saves_only_runs_with_a_hit()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, clicks);
        QFETCH(QString, file);
        QFETCH(int, hitsAfter);
        QFETCH(int, cardsAfter);
        const velarin::TExerciseKind kind = WindowCase(window).Kind;
        // A QPointer turns null when the window is destroyed, which lets the test ask whether it
        // still exists without touching freed memory.
        QPointer<TCardForm> w = Open(window);
        for (const QString& c : clicks)
            QTest::mouseClick(Button(w, c), Qt::LeftButton);
        w->MenuItem()->trigger();
        QVERIFY(w);   // released later, never inside the command
        QVERIFY(w->Releasing());
        w->MenuItem()->trigger();   // a second request changes nothing
        // No event loop runs here, so a deleteLater() would stay pending. Sending the
        // DeferredDelete events by hand carries it out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        // Comes after the check that the window is gone. If that check fails the test ends with
        // FWindow still the owner, and cleanup deletes the window.
        FWindow.release();
        // No global reference is left pointing at the released window.
        QVERIFY(!FormTemplate && !FormSerajaCarta && !FormCveta);
        QFile f(FResults);
        if (file.isEmpty()) {
            QVERIFY(!f.exists());
        } else {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromLatin1(f.readAll()), file);
        }
        QCOMPARE(Play().Counters(kind).Hits, hitsAfter);
        QCOMPARE(Play().Counters(kind).Cards, cardsAfter);

        // The next window of the kind starts empty and numbers on from the counters.
        TCardForm* next = Open(window);
        QVERIFY(Text(next, "Label3").isEmpty());
        QCOMPARE(next->Gauge()->Progress(), 0);
        QTest::mouseClick(next->OptionButtons().first(), Qt::LeftButton);
        // The counters outlive the window: after the unsaved run of four cards the first answer is
        // number 5, and after a saved run it is number 1.
        QCOMPARE(Text(next, "Label3"), QString::number(cardsAfter + 1));
    }

    // A failed save is shown, naming the file and the reason; the window still
    // goes, and the run stays in the counters for the next save.
    void failed_save_shows_a_message_and_closes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << QStringLiteral("missing/Rezult.rzt") << false
                                        << QStringLiteral("Папка файла не существует");
        // In the message box the reason ends in a full stop, which SaveFailureText itself does not
        // add. With the stop included, the longer text for a folder would not match.
        QTest::newRow("named pipe") << QStringLiteral("Rezult.rzt") << true << QStringLiteral("Это не обычный файл.");
    }
    void failed_save_shows_a_message_and_closes()
    {
        QFETCH(QString, name);
        QFETCH(bool, pipe);
        QFETCH(QString, reason);
        const QString path = FDir.FilePath(name);
        // mkfifo fails when the path already exists, so anything left there has to go first.
        QFile::remove(path);
        if (pipe)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        SetResultsFilePath(path.toStdString());
        // Counters are kept outside the window. Starting from zero makes the run exactly one hit
        // on one card, whatever was counted before.
        Play().SetCounters(velarin::ekBlackWhite, {});
        QPointer<TCardForm> w = Open(QStringLiteral("black-and-white"));
        QTest::mouseClick(Button(w, QStringLiteral("ButtonWhite")), Qt::LeftButton);
        // Copied after the answer and before the end of the exercise, to compare with the counters
        // once the save has failed.
        const velarin::TExerciseCounters run = Play().Counters(velarin::ekBlackWhite);
        QString shown;
        // Has to be queued before N1Click, which does not return until the box is closed. The shot
        // fires inside the box's own event loop, reads the text and accepts it. If no box is up,
        // shown stays empty and the checks below fail.
        QTimer::singleShot(0, this, [&shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->text();
            box->accept();
        });
        w->N1Click();
        QVERIFY2(shown.contains(path), qPrintable(shown));
        QVERIFY2(shown.contains(reason), qPrintable(shown));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        FWindow.release();
        // Neither case may leave a regular file: the absent folder is not created, and the pipe is
        // not replaced.
        QCOMPARE(QFileInfo(path).isFile(), false);
        QCOMPARE(Play().Counters(velarin::ekBlackWhite).Cards, run.Cards);
        QCOMPARE(Play().Counters(velarin::ekBlackWhite).Hits, run.Hits);
        // Takes the pipe away, so that a later test does not find it at this path.
        QFile::remove(path);
    }

    // A save whose folder's sync failed after the rename is a save: the run is
    // in the file and the journal says so, the user is told once, in the
    // failure's box, naming the folder, and ending the exercise again adds nothing.
    void unconfirmed_save_is_told_once_and_counted_once()
    {
        velarin::SetFolderSyncErrorForTests(EIO);
        // Resets the injected error on each way out, including a failed check that returns early;
        // otherwise later saves in this process would fail to confirm as well.
        const auto restore = qScopeGuard([] { velarin::SetFolderSyncErrorForTests(0); });
        const QString folder = QFileInfo(FResults).absolutePath();
        QStringList shown;
        // A repeating timer instead of a single shot: each box that appears is noted and closed,
        // so a second message shows up as a wrong count and does not block the test.
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // The object name becomes the first line, which tells later which box it was; the
                // message text follows from the second line on.
                shown << box->objectName() + QLatin1Char('\n') + box->text();
                box->accept();
            }
        });
        answer.start(10);

        QPointer<TCardForm> w = Open(QStringLiteral("black-and-white"));
        // The argument is worked out before the call, so the answer names the very card the call
        // is about to draw.
        w->Answer(NextDraw(2));   // a hit
        w->N1Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        FWindow.release();
        QCOMPARE(shown.size(), 1);
        const QStringList lines = shown.first().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("SaveErrorBox"));
        // Searching the list of lines asks for the path as a whole line of its own, which is
        // stricter than a search within the text. The folder is checked the same way, so it cannot
        // be satisfied by the file's path that contains it.
        QVERIFY2(lines.contains(FResults), qPrintable(shown.first()));
        QVERIFY2(lines.contains(folder), qPrintable(shown.first()));
        QVERIFY2(shown.first().contains(QStringLiteral("записаны")), qPrintable(shown.first()));
        QVERIFY2(shown.first().contains(SaveErrorText(EIO)), qPrintable(shown.first()));
        // The counters are cleared as after any successful save, which is what keeps the next
        // ending from adding the run again.
        QCOMPARE(Play().Counters(velarin::ekBlackWhite).Cards, 0);
        const velarin::TJournalRead journal = velarin::ReadJournal(JournalFilePath());
        QVERIFY(!journal.History.Runs.empty());
        QVERIFY(journal.History.Runs.back().Saved);

        // The same exercise ended again: nothing to save, nothing to tell.
        w = Open(QStringLiteral("black-and-white"));
        // No card was answered in this second window, and the error is still injected, so an
        // attempt to save would bring up another box.
        w->N1Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FWindow.release();
        QCOMPARE(shown.size(), 1);
        // One hit and one card in the totals show that the run was added once; a second addition
        // would give 2 and 2.
        const velarin::TResultsTable file = velarin::LoadResults(FResults.toStdString());
        QCOMPARE(file[velarin::Slot(velarin::ekBlackWhite, velarin::TotalHits)], 1);
        QCOMPARE(file[velarin::Slot(velarin::ekBlackWhite, velarin::TotalCards)], 1);
    }

    // The frame may go (taking the window) while the message is up.
    void window_destroyed_under_the_message_is_not_touched_again()
    {
        SetResultsFilePath(FDir.FilePath(QStringLiteral("missing/Rezult.rzt")).toStdString());
        QPointer<TCardForm> w = Open(QStringLiteral("colour"));
        QTest::mouseClick(Button(w, QStringLiteral("ButtonGray")), Qt::LeftButton);   // a hit
        bool boxShown = false;
        // Fires inside the message box's event loop, while N1Click is still on the call stack, and
        // destroys the window there. Whether a box was up is noted first, as the box may go with
        // the window.
        QTimer::singleShot(0, this, [this, &boxShown] {
            boxShown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
            FWindow.reset();
        });
        w->N1Click();
        QVERIFY(boxShown);
        // FWindow was emptied by the reset, so there is nothing to release here. Reaching this
        // line means that N1Click returned although its window had gone.
        QVERIFY(!w);
        // Carries out any deletion still queued, so that its effects fall within this test and not
        // in a later one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void save_errors_read_as_russian_reasons_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        // The failure kind travels through the table as an int and is cast back in the test, which
        // spares registering the enum as a column type.
        const int system = int(velarin::TSaveFailure::SystemError);
        QTest::newRow("EACCES") << system << EACCES << QStringLiteral("Нет прав доступа к этому файлу или папке");
        QTest::newRow("EROFS") << system << EROFS << QStringLiteral("Диск доступен только для чтения");
        QTest::newRow("ENOSPC") << system << ENOSPC << QStringLiteral("На диске нет свободного места");
        QTest::newRow("EDQUOT") << system << EDQUOT << QStringLiteral("Превышена дисковая квота");
        QTest::newRow("EISDIR") << system << EISDIR << QStringLiteral("На месте файла находится папка");
        QTest::newRow("EIO") << system << EIO << QStringLiteral("Ошибка ввода-вывода при работе с диском");
        QTest::newRow("ELOOP") << system << ELOOP
                               << QStringLiteral("Символические ссылки на файл замкнуты в круг или их слишком много");
        QTest::newRow("other: the number, never the system's English")
            << system << EXDEV << QStringLiteral("Системная ошибка номер %1").arg(EXDEV);
        // EISDIR also appears above as a system error, with another text: the failure kind is what
        // separates the two, so the error number alone does not determine the reason.
        QTest::newRow("folder") << int(velarin::TSaveFailure::NotRegularFile) << EISDIR
                                << QStringLiteral("Это не обычный файл, а папка");
        QTest::newRow("pipe, device or socket") << int(velarin::TSaveFailure::NotRegularFile) << 0
                                                << QStringLiteral("Это не обычный файл");
        QTest::newRow("someone else's link in a shared folder")
            << int(velarin::TSaveFailure::UnsafeLink) << EACCES
            << QStringLiteral("На месте файла находится символическая ссылка, которую создал другой пользователь "
                              "в общей папке. По такой ссылке файл не записывается: удалите её");
        QTest::newRow("in use") << int(velarin::TSaveFailure::InUse) << EWOULDBLOCK
                                << QStringLiteral("Файлом сейчас пользуется другая копия программы. "
                                                  "Результаты будут сохранены при следующем завершении этого упражнения");
    }
    void save_errors_read_as_russian_reasons()
    {
        QFETCH(int, failure);
        QFETCH(int, error);
        QFETCH(QString, reason);
        // The failure is put together by hand, so the texts are checked without bringing about a
        // full disk or a quota limit.
        QCOMPARE(SaveFailureText({false, error, "step", velarin::TSaveFailure(failure), {}, {}}), reason);
    }

    // In the frame: the window's single item replaces the frame's menu while
    // it exists, and the frame's items come back when the run is ended.
    void frame_menu_returns_after_ending_data() { AddWindowRows(); }
    void frame_menu_returns_after_ending()
    {
        QFETCH(QString, window);
        // The window opened in this test is handed to the frame and never enters FWindow, so there
        // is nothing to release at the end.
        TMainForm frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // Counts visible entries alone, because an action can be hidden while it remains in the
        // menu bar.
        const auto captions = [&frame] {
            QStringList texts;
            for (QAction* a : frame.menuBar()->actions())
                if (a->isVisible())
                    texts << a->text();
            return texts;
        };
        const QStringList frameItems = captions();
        QCOMPARE(frameItems.size(), 4);   // "Работа", "Статистика", "Дневник", "Выход из программы"
        const TWindowCase& c = WindowCase(window);
        frame.ShowChild(c.Open());
        QCOMPARE(captions(), QStringList{QStringLiteral("Завершение упражнения")});
        QCOMPARE(frame.Client()->subWindowList().size(), 1);
        // Points at the card window inside the subwindow, to tell after the ending whether the
        // window itself has been destroyed.
        QPointer<QWidget> child = frame.Client()->subWindowList().first()->widget();
        QVERIFY(child->isMaximized() || frame.Client()->subWindowList().first()->isMaximized());
        // Takes the first action of the bar, hidden ones included, so the window's item has to
        // stand first. No card has been answered, so ending it here brings up no message.
        frame.menuBar()->actions().first()->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!child);
        QCOMPARE(frame.Client()->subWindowList().size(), 0);
        // Compares the captions in order, so items that came back in another sequence would fail
        // too.
        QCOMPARE(captions(), frameItems);
    }
};

// Supplies main() with a QApplication, which widgets need. The generated file is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestCardWindows)
#include "ui_card_windows.moc"
