// The figures and emotions windows driven through their real buttons, with
// the card draw seeded from a fixed second. Run at scale 1 and again at a
// fractional scale (tests/hidpi.cmake).

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "ui/files/play.h"
#include "core/cards/cards.h"
#include "core/exercise/exercise.h"
#include "ui/common/hidpi.h"
#include "ui/exercises/formfigura.h"
#include "ui/exercises/formimocii.h"
#include "ui/frame/mainform.h"
#include "ui/exercises/picturebutton.h"
#include "ui/exercises/pictureform.h"
#include "ui/files/resultsfile.h"
#include "ui_support.h"

namespace {

using namespace velarin::uitesting;

// All that sets the two windows apart for these tests. The test bodies are written once and take a
// row by its Name, which travels through the `window` data column.
struct TWindowCase {
    const char* Name;
    const char* Caption;
    // A frame command held as a member pointer, so that Open can call it on whichever frame it has
    // just created.
    void (TMainForm::*Open)();
    // A function rather than a pointer value, because the global has to be read after the command
    // has run. A value stored in the table would be the one the global held at start-up.
    TPictureForm* (*Current)();
    velarin::TExerciseKind Kind;
    // The panels swap roles: in the figures window Panel1 holds the pictures and Panel2 the
    // buttons, in the emotions window it is the other way round.
    const char* PicturePanel;   // the frame the hidden pictures lie in
    const char* Picture;        // resource of card picture n
    const char* ButtonPicture;  // resource of button picture n
    const char* Object;         // the window's object name: its global reference's name
};

const TWindowCase Windows[] = {
    {"figures", "Фигуры", &TMainForm::N14Click, [] { return static_cast<TPictureForm*>(FormFigura); }, velarin::ekFigures,
     "Panel1", ":/figure%1.png", ":/figurebutton%1.png", "FormFigura"},
    {"emotions", "Эмоции", &TMainForm::N15Click, [] { return static_cast<TPictureForm*>(FormImocii); }, velarin::ekEmotions,
     "Panel2", ":/face%1.png", ":/facebutton%1.png", "FormImocii"},
};

// The full name is needed: inside this namespace the short one finds only this function, which
// hides the shared helper.
const TWindowCase& WindowCase(const QString& name) { return velarin::uitesting::WindowCase(Windows, name); }

int Options(velarin::TExerciseKind kind) { return velarin::KindInfo(kind).Options; }

// Cards count from 0 here, while pictures and buttons count from 1: card 3 is Image4 and
// SpeedButton4.
void PrepareDraw(velarin::TExerciseKind kind, int card) { velarin::uitesting::PrepareDraw(Options(kind), card); }

// The option numbers 1 … N of the pictures that are visible.
QList<int> Visible(const TPictureForm* w)
{
    // isVisible() also needs every parent to be on screen, so the list is empty in a window not
    // yet shown. The numbers come out ascending whatever the order of the answers, and expected
    // lists have to be written that way.
    QList<int> shown;
    for (int i = 0; i < w->Pictures().size(); ++i)
        if (w->Pictures()[i]->isVisible())
            shown << i + 1;
    return shown;
}

// The picture `resource` as a window shows it at the screen's ratio: the
// file itself at 1, its @2x file at 2, in between the @2x file scaled.
QImage Shown(const QString& resource)
{
    const qreal ratio = qApp->devicePixelRatio();
    // Comparing with == is sound here, as 1 and 2 are exact in floating point; any other ratio
    // goes on to the scaled case.
    if (ratio == 1.0)
        return QImage(resource);
    if (ratio == 2.0) {
        QImage big(QString(resource).replace(QLatin1String(".png"), QLatin1String("@2x.png")));
        big.setDevicePixelRatio(2.0);
        return big;
    }
    return PictureForRatio(resource, ratio).toImage();
}

} // namespace

// Each data row gets its own frame: init starts a run, Open shows the frame and opens the window
// through it, and cleanup drops the frame again. Windows are reached through Open, which returns
// the pointer the tests then click and inspect.
class TestPictureWindows : public QObject
{
    Q_OBJECT

    TScratchResults FDir;
    // Declared after FDir, so it is destroyed first and the scratch results outlast the frame.
    std::unique_ptr<TMainForm> FFrame;

    // Opened by the frame's own command, as the user opens it.
    TPictureForm* Open(const QString& name)
    {
        const TWindowCase& c = WindowCase(name);
        // The order matters: the frame has to exist before its command is called on it, and the
        // command has to run before Current reads the window's global.
        FFrame = ShowFrame();
        (FFrame.get()->*c.Open)();
        return c.Current();
    }
    static QAbstractButton* Button(const QWidget* w, int n)
    {
        // The search goes through all levels, so it does not matter which panel holds the button.
        // A missing name gives null.
        return w->findChild<QAbstractButton*>(QStringLiteral("SpeedButton%1").arg(n));
    }
    static void AddWindowRows() { velarin::uitesting::AddWindowRows(Windows); }

private Q_SLOTS:
    // When initTestCase fails, Qt Test runs none of the tests, so nothing is played without a
    // valid scratch place.
    void initTestCase() { QVERIFY(FDir.IsValid()); }
    // Runs before each data row, not once per function, so every row starts from the same fixed
    // value and does not depend on the rows before it.
    void init() { FDir.StartRun(86'400); }

    // Also called after a row that failed halfway, so a frame never stays open into the next row.
    void cleanup() { FFrame.reset(); }

    // Every element where its table puts it, with its text.
    void layout_matches_the_design_tables_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");   // width -1: sized by its text or picture
        // Null and empty differ: null leaves the text unchecked, as for panels and buttons, while
        // empty demands a label that shows nothing.
        QTest::addColumn<QString>("text");
        struct R { const char* Window; const char* Name; const char* Parent; QRect G; const char* Text; };
        // Only a few of the stacked pictures are listed, since
        // pictures_are_stacked_hidden_in_number_order holds the others to the first one's place.
        // The emotion buttons are not in number order on the grid: the top row is 1, 9, 3, 6.
        const R rows[] = {
            {"figures", "Panel1", "", {40, 16, 297, 353}, nullptr},
            {"figures", "Image1", "Panel1", {24, 24, 240, 300}, nullptr},
            {"figures", "Image6", "Panel1", {24, 24, 240, 300}, nullptr},
            {"figures", "Label2", "", {416, 16, 85, 20}, "карта №:"},
            {"figures", "Label3", "", {512, 16, -1, 0}, ""},
            {"figures", "Panel2", "", {408, 48, 369, 449}, nullptr},
            {"figures", "SpeedButton1", "Panel2", {32, 32, 120, 120}, nullptr},
            {"figures", "SpeedButton2", "Panel2", {216, 32, 120, 120}, nullptr},
            {"figures", "SpeedButton3", "Panel2", {32, 168, 120, 120}, nullptr},
            {"figures", "SpeedButton4", "Panel2", {216, 168, 120, 120}, nullptr},
            {"figures", "SpeedButton5", "Panel2", {32, 304, 120, 120}, nullptr},
            {"figures", "SpeedButton6", "Panel2", {216, 304, 120, 120}, nullptr},
            {"figures", "Label5", "", {16, 400, 170, 20}, "неверных ответов:"},
            {"figures", "Label6", "", {88, 440, -1, 0}, ""},
            {"figures", "Label1", "", {240, 400, 150, 20}, "верных ответов:"},
            {"figures", "Label4", "", {304, 440, -1, 0}, ""},
            {"figures", "CGauge1", "", {160, 440, 100, 100}, nullptr},
            {"emotions", "Label2", "", {88, 40, 85, 20}, "карта №:"},
            {"emotions", "Label3", "", {176, 40, -1, 0}, ""},
            {"emotions", "Panel2", "", {216, 8, 81, 81}, nullptr},
            {"emotions", "Image1", "Panel2", {16, 16, 48, 50}, nullptr},
            {"emotions", "Image3", "Panel2", {16, 16, 53, 51}, nullptr},
            {"emotions", "Image12", "Panel2", {16, 16, 48, 48}, nullptr},
            {"emotions", "Panel1", "", {352, 32, 417, 305}, nullptr},
            {"emotions", "SpeedButton1", "Panel1", {16, 25, 54, 54}, nullptr},
            {"emotions", "SpeedButton9", "Panel1", {125, 25, 54, 54}, nullptr},
            {"emotions", "SpeedButton3", "Panel1", {235, 25, 54, 54}, nullptr},
            {"emotions", "SpeedButton6", "Panel1", {344, 25, 54, 54}, nullptr},
            {"emotions", "SpeedButton4", "Panel1", {16, 124, 54, 54}, nullptr},
            {"emotions", "SpeedButton10", "Panel1", {125, 124, 54, 54}, nullptr},
            {"emotions", "SpeedButton12", "Panel1", {235, 124, 54, 54}, nullptr},
            {"emotions", "SpeedButton11", "Panel1", {344, 124, 54, 54}, nullptr},
            {"emotions", "SpeedButton2", "Panel1", {16, 223, 54, 54}, nullptr},
            {"emotions", "SpeedButton5", "Panel1", {125, 223, 54, 54}, nullptr},
            {"emotions", "SpeedButton7", "Panel1", {235, 223, 54, 54}, nullptr},
            {"emotions", "SpeedButton8", "Panel1", {344, 223, 54, 54}, nullptr},
            {"emotions", "Label11", "", {40, 119, -1, 0}, "Бурная радость"},
            {"emotions", "Label10", "", {40, 154, -1, 0}, "Веселье"},
            {"emotions", "Label9", "", {40, 188, -1, 0}, "Застенчивая радость"},
            {"emotions", "Label7", "", {40, 223, -1, 0}, "Безразличие"},
            {"emotions", "Label12", "", {40, 258, -1, 0}, "Плохое самочувствие"},
            {"emotions", "Label15", "", {40, 292, -1, 0}, "Скепсис"},
            {"emotions", "Label13", "", {40, 327, -1, 0}, "Скорбь"},
            {"emotions", "Label14", "", {40, 361, -1, 0}, "Грусть"},
            {"emotions", "Label16", "", {40, 396, -1, 0}, "Глубокая печаль"},
            {"emotions", "Label19", "", {40, 431, -1, 0}, "Злость"},
            {"emotions", "Label18", "", {40, 465, -1, 0}, "Сильная злость"},
            {"emotions", "Label17", "", {40, 500, -1, 0}, "Враждебность"},
            {"emotions", "Label5", "", {320, 400, 170, 20}, "неверных ответов:"},
            {"emotions", "Label6", "", {392, 440, -1, 0}, ""},
            {"emotions", "Label1", "", {608, 400, 150, 20}, "верных ответов:"},
            {"emotions", "Label4", "", {680, 440, -1, 0}, ""},
            {"emotions", "CGauge1", "", {504, 424, 100, 100}, nullptr},
        };
        // Names are plain ASCII, but the texts are Russian and must be read as UTF-8. The null
        // pointer is turned into a null QString, which keeps it apart from "".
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
        TPictureForm* w = Open(window);
        QVERIFY(w);
        QCOMPARE(w->objectName(), QLatin1String(WindowCase(window).Object));
        QCOMPARE(w->windowTitle(), QString::fromUtf8(WindowCase(window).Caption));
        QCOMPARE(w->DesignSize(), QSize(792, 554));
        QWidget* e = w->findChild<QWidget*>(name);
        QVERIFY2(e, qPrintable(name));
        CheckPlacement(w, e, parent, geometry);
        // A failed check in CheckPlacement returns only from that helper, so the failure has to be
        // asked for here to stop the test.
        if (QTest::currentTestFailed())
            return;
        if (auto* l = qobject_cast<QLabel*>(e); l && !text.isNull()) {
            QCOMPARE(l->text(), text);
            CheckDesignFont(l, 16);
            // Labels with a fixed width, such as Label2 at 85, could cut their text short;
            // sizeHint() is the room the text needs in the font now in use.
            if (!text.isEmpty())
                QVERIFY2(l->width() >= l->sizeHint().width(), "the whole text shows");
        }
    }

    // The hidden pictures lie at one place, in number order (a higher number
    // on top), each showing its own picture, and all are hidden at the start.
    void pictures_are_stacked_hidden_in_number_order_data() { AddWindowRows(); }
    void pictures_are_stacked_hidden_in_number_order()
    {
        QFETCH(QString, window);
        TPictureForm* w = Open(window);
        const QList<QLabel*>& pictures = w->Pictures();
        QCOMPARE(pictures.size(), Options(WindowCase(window).Kind));
        const QWidget* frame = pictures.first()->parentWidget();
        QCOMPARE(frame->objectName(), QLatin1String(WindowCase(window).PicturePanel));
        // Starts below any child index, so the first picture always passes the order check.
        int lastPlace = -1;
        for (int i = 0; i < pictures.size(); ++i) {
            QLabel* p = pictures[i];
            QCOMPARE(p->objectName(), QStringLiteral("Image%1").arg(i + 1));
            QCOMPARE(p->parentWidget(), frame);
            QCOMPARE(p->pos(), pictures.first()->pos());
            QVERIFY(!p->isVisible());
            QVERIFY(!p->pixmap().isNull());
            // Label sizes are in logical pixels: at ratio 2 a pixmap of 480 × 600 belongs to a
            // label of 240 × 300.
            QCOMPARE(p->size(), p->pixmap().deviceIndependentSize().toSize());
            const QString n = QString::number(i + 1);
            // QImage equality also compares the format, so both sides are brought to one.
            // Premultiplying turns every fully clear pixel into the same value, whatever colour
            // was stored beneath it.
            const auto argb = [](const QImage& i) { return i.convertToFormat(QImage::Format_ARGB32_Premultiplied); };
            QCOMPARE(argb(p->pixmap().toImage()), argb(Shown(QString::fromLatin1(WindowCase(window).Picture).arg(n))));
            auto* button = qobject_cast<TPictureButton*>(Button(w, i + 1));
            QVERIFY(button);
            QCOMPARE(argb(button->Picture().toImage()),
                     argb(Shown(QString::fromLatin1(WindowCase(window).ButtonPicture).arg(n))));
            QVERIFY(!(button->focusPolicy() & Qt::ClickFocus));   // a click never focuses it
            // Qt paints sibling widgets in the order of children(), the last one on top, so the
            // index stands for the height in the stack. Other children may lie between the
            // pictures; only the rise counts.
            const int place = int(frame->children().indexOf(p));
            QVERIFY2(place > lastPlace, "a higher number lies on top");
            lastPlace = place;
        }
        QCOMPARE(Visible(w), QList<int>());
    }

    // For each drawn card its picture shows, and only its button scores.
    void only_the_drawn_pictures_button_scores_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("card");
        // The option count comes from the exercise's own data, so the rows follow it without a
        // change here.
        for (const TWindowCase& w : Windows)
            for (int card = 0; card < Options(w.Kind); ++card)
                QTest::addRow("%s card %d", w.Name, card) << QString::fromLatin1(w.Name) << card;
    }
    void only_the_drawn_pictures_button_scores()
    {
        QFETCH(QString, window);
        QFETCH(int, card);
        TPictureForm* w = Open(window);
        const velarin::TExerciseKind kind = WindowCase(window).Kind;
        // Every button is tried against the same card, which shows both that the right one scores
        // and that none of the others does.
        for (int n = 1; n <= Options(kind); ++n) {
            // Zeroed for each button, so the labels read 1 answer and 0 or 1 hits instead of a
            // running total.
            Play().SetCounters(kind, {});
            // Calls the timeout handler directly instead of waiting a second. As each pass draws
            // the same card, a picture left up from the last pass would let the visibility check
            // succeed without a new draw.
            w->Timer1Timer();   // face down before each answer
            PrepareDraw(kind, card);
            QTest::mouseClick(Button(w, n), Qt::LeftButton);
            QCOMPARE(Visible(w), QList<int>{card + 1});
            // With card 0, only SpeedButton1 is a hit; the picture shows after any answer, right
            // or wrong.
            const bool hit = n == card + 1;
            QVERIFY2(Text(w, "Label4") == (hit ? "1" : "0"), qPrintable(QStringLiteral("SpeedButton%1").arg(n)));
            QCOMPARE(Text(w, "Label3"), QStringLiteral("1"));
            // The label and the stored counter are checked separately, so neither can be right
            // while the other lags behind.
            QCOMPARE(Play().Counters(kind).Hits, hit ? 1 : 0);
        }
        // What one sees in the frame is the drawn card's own picture.
        const QImage shown = w->Pictures()[card]->grab().toImage();
        // The last click of the loop leaves its picture up, which is why it can still be grabbed
        // here.
        const QImage own = Shown(QString::fromLatin1(WindowCase(window).Picture).arg(card + 1));
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), own.convertToFormat(QImage::Format_RGB32));
    }

    // A second answer while a card is up shows both pictures, the higher number
    // on top, and both go when the first answer's countdown ends.
    void two_quick_answers_show_both_until_the_first_countdown_ends_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        // Each window has one row per order. If the later answer simply went on top, the "higher
        // first" rows would fail.
        QTest::newRow("figures, lower first") << "figures" << 1 << 4;
        QTest::newRow("figures, higher first") << "figures" << 5 << 0;
        QTest::newRow("emotions, lower first") << "emotions" << 0 << 11;
        QTest::newRow("emotions, higher first") << "emotions" << 8 << 2;
    }
    void two_quick_answers_show_both_until_the_first_countdown_ends()
    {
        QFETCH(QString, window);
        QFETCH(int, first);
        QFETCH(int, second);
        TPictureForm* w = Open(window);
        const velarin::TExerciseKind kind = WindowCase(window).Kind;
        QCOMPARE(w->Timer()->interval(), 1000);
        QVERIFY(w->Timer()->isSingleShot());

        PrepareDraw(kind, first);
        // Which button is clicked does not matter here, as the draw alone decides the picture; a
        // miss counts as an answer too.
        QTest::mouseClick(Button(w, 1), Qt::LeftButton);
        const int firstRemaining = w->Timer()->remainingTime();
        // Long enough for the countdown to have visibly moved, yet well short of the 1000 ms at
        // which the first picture would go.
        QTest::qWait(200);
        PrepareDraw(kind, second);
        QTest::mouseClick(Button(w, 1), Qt::LeftButton);
        // Cards 5 and 0 give {1, 6}, in Visible's ascending order. The outer parentheses keep the
        // macro from splitting the list at its comma.
        QCOMPARE(Visible(w), (QList<int>{std::min(first, second) + 1, std::max(first, second) + 1}));
        // Not restarted: the countdown still runs from the first answer.
        QVERIFY(w->Timer()->isActive());
        // Asks for 150 of the 200 ms waited, leaving room for timer inaccuracy. From 1000 at the
        // first answer, at most 850 may be left; a restarted countdown would still be near 1000.
        QVERIFY2(w->Timer()->remainingTime() <= firstRemaining - 150,
                 qPrintable(QStringLiteral("%1 left of %2").arg(w->Timer()->remainingTime()).arg(firstRemaining)));

        // Where they overlap, the higher-numbered picture is what one sees.
        QLabel* top = w->Pictures()[std::max(first, second)];
        QWidget* frame = top->parentWidget();
        // Grabbing the panel rather than the label paints all its children in stack order, so a
        // picture lying above `top` would show. geometry() is in the panel's coordinates, as
        // grab() expects.
        const QImage seen = frame->grab(top->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(seen, top->pixmap().toImage().convertToFormat(QImage::Format_RGB32));

        // Keeps the event loop running, so the timer can fire, and goes on as soon as the list is
        // empty. The 5000 ms are only an upper limit for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(Visible(w), QList<int>(), 5000);
        // The second answer must not have left a countdown of its own behind.
        QVERIFY(!w->Timer()->isActive());
        // Both answers count, although they shared one countdown.
        QCOMPARE(Text(w, "Label3"), QStringLiteral("2"));
    }
};

// Defines main and creates the application object first, which the widgets and Shown's use of qApp
// depend on.
QTEST_MAIN(TestPictureWindows)
#include "ui_picture_windows.moc"
