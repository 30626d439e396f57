// The exercise windows on light, mid and dark desktop palettes: every text
// measured from the pixels against its ground, the light look unchanged, and a
// palette switch while a window is open.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "ui/files/play.h"
#include "core/cards/cards.h"
#include "ui/exercises/cardshape.h"
#include "ui/exercises/cgauge.h"
#include "core/exercise/exercise.h"
#include "ui/exercises/exerciseform.h"
#include "ui/common/look.h"
#include "ui/frame/mainform.h"
#include "ui/common/openers.h"
#include "ui/files/resultsfile.h"
#include "ui_support.h"

namespace {

struct TWindowCase {
    const char* Name;       // also the reference picture's name
    TChildForm* (*Open)();
    velarin::TExerciseKind Kind;
};

const TWindowCase Windows[] = {
    {"FormCveta", OpenFormCveta, velarin::ekColours},
    {"FormCifra", OpenFormCifra, velarin::ekDigits},
};

// The desktops the windows are tried on.
QPalette FusionDark()
{
    // The dark Fusion palette Qt's own examples and many programs use.
    QPalette p;
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(25, 25, 25));
    p.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
    p.setColor(QPalette::ToolTipBase, Qt::white);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, QColor(53, 53, 53));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(42, 130, 218));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

struct TPaletteCase {
    const char* Name;
    QPalette (*Make)(const QPalette& light);
};

const TPaletteCase Palettes[] = {
    {"default light", [](const QPalette& light) { return light; }},
    {"Fusion dark", [](const QPalette&) { return FusionDark(); }},
    // Navy on it reads at only 4.05:1.
    {"mid-grey", [](const QPalette&) { return QPalette(QColor(128, 128, 128)); }},
    // Close to navy's own hue.
    {"bluish dark", [](const QPalette&) { return QPalette(QColor(40, 48, 82)); }},
};

// Colours in a part of a picture, the most frequent first.
QList<std::pair<QRgb, int>> Census(const QImage& image, const QRect& rect)
{
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y)];
    QList<std::pair<QRgb, int>> list;
    for (auto i = counts.cbegin(); i != counts.cend(); ++i)
        list.append({i.key(), i.value()});
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return list;
}

// A text as the eye finds it in the pixels: the ground is the commonest colour
// of its box, the text's core the commonest colour that clearly differs from
// the ground (the pixels wholly inside the strokes, not their smoothed edges
// nor a button's gentle gradient).
struct TInk {
    QColor Ground, Core;
    double Contrast = 1;
};
TInk Ink(const QImage& image, const QRect& rect)
{
    const auto census = Census(image, rect);
    TInk ink;
    ink.Ground = QColor::fromRgb(census.first().first);
    for (const auto& [rgb, count] : census)
        if (look::Contrast(QColor::fromRgb(rgb), ink.Ground) > 1.5) {
            ink.Core = QColor::fromRgb(rgb);
            ink.Contrast = look::Contrast(ink.Core, ink.Ground);
            break;
        }
    return ink;
}

QRect BoxOf(const QWidget* window, const QWidget* w, int inset = 0)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size()).adjusted(inset, inset, -inset, -inset);
}

QString Describe(const QString& what, const TInk& ink)
{
    if (!ink.Core.isValid())
        return QStringLiteral("%1: nothing stands out from %2").arg(what, ink.Ground.name());
    return QStringLiteral("%1: %2 on %3, %4:1")
        .arg(what, ink.Core.name(), ink.Ground.name())
        .arg(ink.Contrast, 0, 'f', 2);
}

// Every text of the window with its box, and its lines (the card's outline,
// the digit buttons' focus mark) with the ground they are drawn on.
struct TMeasures {
    QStringList Failures;
    QList<QColor> TextCores;
};
TMeasures Measure(const QWidget* w, const QImage& shot)
{
    TMeasures m;
    const QColor face = w->palette().color(QPalette::Window);
    const auto text = [&](const QString& what, const QRect& box) {
        const TInk ink = Ink(shot, box);
        m.TextCores.append(ink.Core);
        if (!ink.Core.isValid() || ink.Contrast < look::TextContrast)
            m.Failures.append(Describe(what, ink));
    };
    const auto line = [&](const QString& what, const QColor& colour, const QColor& ground) {
        if (look::Contrast(colour, ground) < look::LineContrast)
            m.Failures.append(QStringLiteral("%1: %2 on %3").arg(what, colour.name(), ground.name()));
    };
    for (const char* name : {"Label2", "Label3", "Label5", "Label6", "Label1", "Label4"}) {
        const auto* label = w->findChild<QLabel*>(QLatin1String(name));
        if (!label || label->text().isEmpty()) {
            m.Failures.append(QLatin1String(name) + QStringLiteral(": no text"));
            continue;
        }
        text(QLatin1String(name), BoxOf(w, label));
    }
    if (const auto* card = w->findChild<TCardShape*>(QStringLiteral("Shape1"))) {
        const QRect box = BoxOf(w, card);
        line(QStringLiteral("card outline"), shot.pixelColor(box.center().x(), box.top()), face);
    }
    if (const auto* digit = w->findChild<QWidget*>(QStringLiteral("Panel2")))
        text(QStringLiteral("Panel2"), BoxOf(w, digit, 3));
    for (int n = 1; n <= 10; ++n) {
        const auto* button = w->findChild<QAbstractButton*>(QStringLiteral("BitBtn%1").arg(n));
        if (!button)
            break;
        const QString name = QStringLiteral("BitBtn%1").arg(n);
        text(name, BoxOf(w, button, 6));
        if (button->hasFocus()) {
            // The dots along the mark's top edge, against the face between them.
            const QRect box = BoxOf(w, button);
            const QRect row(box.left() + 8, box.top() + 4, box.width() - 16, 1);
            const auto census = Census(shot, row);
            if (census.size() < 2)
                m.Failures.append(name + QStringLiteral(": no focus mark"));
            else
                    line(name + QStringLiteral(" focus mark"), QColor::fromRgb(census[0].first),
                     QColor::fromRgb(census[1].first));
        }
    }
    return m;
}

} // namespace

class TestPaletteContrast : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    QPalette FLight;
    std::unique_ptr<TMainForm> FFrame;

    // The window opened in an active frame (the digit window then shows its
    // focus mark), with a score of several digits on every value label and
    // on the gauge: the card number 123, 82 wrong, 41 correct, 33 %. The
    // colour card is face down again; the digit stays face up.
    TExerciseForm* Open(const TWindowCase& c)
    {
        velarin::SeedCardsFrom(1'000'000);
        FFrame = velarin::uitesting::ShowFrame();
        Play().SetCounters(c.Kind, {40, 122});
        auto* w = static_cast<TExerciseForm*>(c.Open());
        FFrame->ShowChild(w);
        w->Answer(velarin::uitesting::NextDraw(velarin::KindInfo(c.Kind).Options));
        w->Timer()->stop();
        if (c.Kind != velarin::ekDigits)
            w->Timer1Timer();
        return w;
    }

    static QImage Shot(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        SetResultsFilePath(FDir.filePath(QStringLiteral("Rezult.rzt")).toStdString());
        FLight = QApplication::palette();
    }

    void cleanup()
    {
        FFrame.reset();
        QApplication::setPalette(FLight);
    }

    // On the default light palette the windows look exactly as they always
    // have. VELARIN_REFERENCE_OUT=<dir> writes the pictures anew instead.
    void light_palette_draws_the_windows_as_before_data()
    {
        QTest::addColumn<int>("window");
        for (int i = 0; i < int(std::size(Windows)); ++i)
            QTest::newRow(Windows[i].Name) << i;
    }
    void light_palette_draws_the_windows_as_before()
    {
        QFETCH(int, window);
        const TWindowCase& c = Windows[window];
        const QImage shot = Shot(Open(c));
        const QString file = QStringLiteral("light-%1.png").arg(QLatin1String(c.Name));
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

    // Every text of the colour and digit windows reads at 4.5:1 at least on
    // its ground, measured in the pixels; the card's outline and the focus
    // mark at 3:1. On a light face the texts stay navy.
    void every_text_reads_on_every_palette_data()
    {
        QTest::addColumn<int>("palette");
        QTest::addColumn<int>("window");
        for (int p = 0; p < int(std::size(Palettes)); ++p)
            for (int i = 0; i < int(std::size(Windows)); ++i)
                QTest::addRow("%s, %s", Palettes[p].Name, Windows[i].Name) << p << i;
    }
    void every_text_reads_on_every_palette()
    {
        QFETCH(int, palette);
        QFETCH(int, window);
        QApplication::setPalette(Palettes[palette].Make(FLight));
        TExerciseForm* w = Open(Windows[window]);
        const TMeasures m = Measure(w, Shot(w));
        QVERIFY2(m.Failures.isEmpty(), qPrintable(m.Failures.join(QStringLiteral("; "))));
        if (palette == 0)
            for (const QColor& core : m.TextCores)
                QCOMPARE(core, look::Navy);
    }

    // The desktop turns dark while a window is open, and light again: the
    // texts, the card and the gauge follow at once, and the way back
    // restores the light look pixel for pixel.
    void palette_change_repaints_an_open_window_data()
    {
        QTest::addColumn<int>("window");
        for (int i = 0; i < int(std::size(Windows)); ++i)
            QTest::newRow(Windows[i].Name) << i;
    }
    void palette_change_repaints_an_open_window()
    {
        QFETCH(int, window);
        TExerciseForm* w = Open(Windows[window]);
        const QImage light = Shot(w);
        QCoreApplication::processEvents();

        // Count the paints that reach the labels and the gauge on screen.
        struct TPaints : QObject {
            QHash<QObject*, int> Count;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    ++Count[o];
                return false;
            }
        } paints;
        const QList<QWidget*> watched = {w->Element("Label2"), w->Element("Label3"), w->Gauge()};
        for (QWidget* x : watched)
            x->installEventFilter(&paints);

        const QPalette dark = FusionDark();
        QApplication::setPalette(dark);
        QTRY_VERIFY(std::all_of(watched.cbegin(), watched.cend(), [&](QWidget* x) { return paints.Count.value(x) > 0; }));
        const QColor face = dark.color(QPalette::Window);
        QCOMPARE(w->palette().color(QPalette::Window), face);
        // The gauge's picture is composed anew on the dark face.
        QCOMPARE(w->Gauge()->Picture().pixelColor(1, 1), face);
        const TMeasures m = Measure(w, Shot(w));
        QVERIFY2(m.Failures.isEmpty(), qPrintable(m.Failures.join(QStringLiteral("; "))));
        for (const QColor& core : m.TextCores)
            QVERIFY(core != look::Navy);

        QApplication::setPalette(FLight);
        QTRY_COMPARE(w->Gauge()->Picture().pixelColor(1, 1), FLight.color(QPalette::Window));
        QVERIFY(Shot(w) == light);
    }

    // The rule itself, over every grey and a grid of colours: never below
    // 4.5:1, navy wherever navy reads, and otherwise a colour of navy's hue.
    void text_colour_reads_on_any_ground()
    {
        // Anchors of the WCAG formula.
        QCOMPARE(qRound(look::Contrast(Qt::black, Qt::white) * 100), 2100);
        QCOMPARE(qRound(look::Contrast(QColor(0x76, 0x76, 0x76), Qt::white) * 100), 454);
        QCOMPARE(qRound(look::Contrast(look::Navy, QColor(50, 50, 50)) * 100), 125);

        QList<QColor> grounds;
        for (int v = 0; v < 256; ++v)
            grounds.append(QColor(v, v, v));
        for (int r = 0; r < 256; r += 17)
            for (int g = 0; g < 256; g += 17)
                for (int b = 0; b < 256; b += 17)
                    grounds.append(QColor(r, g, b));
        for (const QColor& ground : grounds) {
            const QColor text = look::TextOn(ground);
            const QString seen = text.name() + QStringLiteral(" on ") + ground.name();
            QVERIFY2(look::Contrast(text, ground) >= look::TextContrast, qPrintable(seen));
            if (look::Contrast(look::Navy, ground) >= look::TextContrast)
                QVERIFY2(text == look::Navy, qPrintable(seen));
            else
                QVERIFY2(text.red() == text.green() && text.blue() >= text.red(), qPrintable(seen));
            const QColor line = look::LineOn(ground, text);
            QVERIFY2(look::Contrast(line, ground) >= look::LineContrast, qPrintable(line.name() + " on " + ground.name()));
        }
        // On the dark Adwaita face: a light periwinkle.
        const QColor periwinkle = look::TextOn(QColor(50, 50, 50));
        QVERIFY2(periwinkle.red() > 150 && periwinkle.blue() == 255, qPrintable(periwinkle.name()));
    }
};

QTEST_MAIN(TestPaletteContrast)
#include "ui_palette_contrast.moc"
