// The statistics window built from a results file in a temporary directory:
// which values reach the chart, its menu item, its release, its size.

#include <QtTest>

#include <QAction>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QToolTip>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "ui/statistics/barchart.h"
#include "ui/statistics/formstatistica.h"
#include "ui/frame/mainform.h"
#include "ui/common/openers.h"
#include "core/chance/anytime.h"
#include "core/chance/chance.h"
#include "core/results/results.h"
#include "ui/common/chancetext.h"
#include "ui/files/resultsfile.h"

using Values = QList<double>;

namespace {

// Black-and-white last 1 of 3, all 5 of 12; grey 2 of 3, 4 of 9; colours 1 of
// 8, 3 of 20; digits 7 of 10 twice; no figures; emotions 3 of 12, 13 of 36.
const QByteArray ExampleFile = "1 3 5 12 2 3 4 9 1 8 3 20 7 10 7 10 0 0 0 0 3 12 13 36 ";

// Gives the series' values in point order, so an expected list is compared place by place: 0 to 5
// are the six exercises in the order of the file, 6 is the overall result.
Values SeriesValues(const TBarChart& chart, int series)
{
    Values v;
    for (const TBarPoint& p : chart.Data().Series.at(series).Points)
        v << p.Value;
    return v;
}

} // namespace

// Qt Test runs init() and cleanup() around every data row, not just around each function, so each
// row starts with an empty directory. A window reads the results while it is being built, which
// fixes the order inside a test: put the file in place first, then construct TFormStatistica, then
// look at its chart.
class StatisticsWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void chartShowsTheValuesOfTheFile_data();
    void chartShowsTheValuesOfTheFile();
    void oddFileAtThePathShowsZerosAtOnce_data();
    void oddFileAtThePathShowsZerosAtOnce();
    void windowCarriesItsCaptionMenuAndSeries();
    void endingTheViewReleasesTheWindowOnce();
    void contentIsFixedWhenTheWindowIsBuilt();
    void chartFollowsTheWindowSize();
    void chartFillsTheFramesClientArea();
    void barsCarryTheirChanceLevels();
    void barTipsCompareWithGuessing_data();
    void barTipsCompareWithGuessing();
    void restingOnABarShowsItsTip();

private:
    void WriteFile(const QByteArray& text);
    // Held by pointer so that init() can replace it for the next row; destroying a QTemporaryDir
    // also deletes what a test left inside.
    std::unique_ptr<QTemporaryDir> FDir;
    // Only a name until something is put there: init() creates no file, and the "no file" row
    // depends on that.
    QString FPath;
};

void StatisticsWindowTest::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FPath = FDir->filePath("Rezult.rzt");
    SetResultsFilePath(FPath.toStdString());
}

void StatisticsWindowTest::cleanup()
{
    // The path is process-wide, so it is withdrawn before the directory it points into disappears.
    SetResultsFilePath({});
    FDir.reset();
}

// Replaces whatever the file held. The QFile closes, and so flushes, on leaving this function; the
// bytes are therefore on disk before the caller builds its window.
void StatisticsWindowTest::WriteFile(const QByteArray& text)
{
    QFile f(FPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

void StatisticsWindowTest::chartShowsTheValuesOfTheFile_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Values>("last");
    QTest::addColumn<Values>("average");
    // Six exercises and the overall result make seven values in each series.
    const Values zeros(7, 0.0);
    QTest::newRow("no file") << false << QByteArray() << zeros << zeros;
    QTest::newRow("one digits run, 7 of 10")
        << true << QByteArray("0 0 0 0 0 0 0 0 0 0 0 0 7 10 7 10 0 0 0 0 0 0 0 0 ")
        << Values{0, 0, 0, 70, 0, 0, 70} << Values{0, 0, 0, 70, 0, 0, 70};
    // Each exercise takes four numbers: hits and cards of the last run, then hits and cards of all
    // runs. Percentages are cut, not rounded: 50 of 400 is 12.5 and shows as 12, 25 of 40 is 62.5
    // and shows as 62. The overall bar divides the sums instead of averaging the percentages: last
    // runs give 37 of 70, 52.9, shown as 52; all runs give 161 of 646, 24.9, shown as 24.
    QTest::newRow("every exercise, last run apart from the totals")
        << true << QByteArray("5 10 30 60 12 20 40 100 3 20 50 400 7 10 7 10 10 10 25 40 0 0 9 36 ")
        << Values{50, 60, 15, 70, 100, 0, 52} << Values{50, 40, 12, 70, 62, 25, 24};
    // Black-and-white 5 hits of 0 cards is left out of both overall bars:
    // 1 of 3, not 6 of 3.
    QTest::newRow("hand-edited, hits without cards")
        << true << QByteArray("5 0 5 0 0 0 0 0 1 3 1 3 ")
        << Values{0, 0, 33, 0, 0, 0, 33} << Values{0, 0, 33, 0, 0, 0, 33};
    // Values a hand-edited file can give: below 0 and above 100.
    QTest::newRow("hand-edited, out of range")
        << true << QByteArray("-3 10 -3 10\n30 10 30 10\n")
        << Values{-30, 300, 0, 0, 0, 0, 135} << Values{-30, 300, 0, 0, 0, 0, 135};
}

void StatisticsWindowTest::chartShowsTheValuesOfTheFile()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, file);
    QFETCH(Values, last);
    QFETCH(Values, average);
    if (exists)
        WriteFile(file);

    TFormStatistica window;
    auto* chart = window.findChild<TBarChart*>("Chart1");
    QVERIFY(chart);
    QCOMPARE(SeriesValues(*chart, window.Series1), last);
    QCOMPARE(SeriesValues(*chart, window.Series2), average);
    // Every bar has its mark with the true value, whatever the bar shows.
    const TChartGeometry& g = chart->Geometry();
    // Two series of seven points. A zero value still gets its bar and mark, so the count is the
    // same for an absent file.
    QCOMPARE(static_cast<int>(g.Bars.size()), 14);
    for (const TBarGeometry& bar : g.Bars) {
        const Values& values = bar.Series == window.Series1 ? last : average;
        QCOMPARE(bar.Mark.Text, QString::number(values[bar.Index]));
        // Pixel rows grow downwards, so this keeps the bar between the top of the front wall and
        // its own floor. In the out-of-range row the marks read 300 and -30, while the bars stay
        // within these limits.
        QVERIFY(bar.Top >= g.Front.top() && bar.Top <= bar.Floor);
    }
    // And it paints them so: across the middle of each bar's body lies one of
    // its sides' colours, and none of them a little above its top.
    window.resize(window.DesignSize());
    // grab() renders the window without showing it on screen, and the size check below makes sure
    // that image coordinates are also chart coordinates.
    const QImage shot = window.grab().toImage();
    QCOMPARE(shot.size(), chart->size());
    // Fetched again after the resize: the pixels must be looked up with the layout that was used
    // to paint them.
    const TChartGeometry& painted = chart->Geometry();
    for (const TBarGeometry& bar : painted.Bars) {
        // A bar this low has too little body between top and floor to sample, zero bars among
        // them.
        if (bar.Floor - bar.Top < 6)
            continue;
        // Scans one pixel row, shifted right by half the depth and kept a pixel inside at both
        // ends: with Left 100, Width 20 and Depth 10 it covers x 106 to 123. The colour must match
        // exactly, but one matching pixel is enough, so something drawn over part of the bar does
        // not spoil the result.
        auto sideColourIn = [&](int y) {
            for (int x = bar.Left + painted.Depth / 2 + 1; x < bar.Left + bar.Width + painted.Depth / 2 - 1; ++x)
                for (const TFacet& side : bar.Sides)
                    if (shot.pixelColor(x, y) == side.Colour)
                        return true;
            return false;
        };
        const QString which = QString("bar %1/%2").arg(bar.Series).arg(bar.Index);
        QVERIFY2(sideColourIn((bar.Top + bar.Floor) / 2), qPrintable(which + " has no body"));
        // The probe goes above the top by the whole depth and 3 pixels more, to clear a top face
        // slanting backwards.
        QVERIFY2(!sideColourIn(bar.Top - painted.Depth - 3), qPrintable(which + " rises too high"));
    }
    // Reading did not create or change the file.
    QCOMPARE(QFile::exists(FPath), exists);
}

void StatisticsWindowTest::oddFileAtThePathShowsZerosAtOnce_data()
{
    QTest::addColumn<bool>("pipe");
    QTest::newRow("named pipe: reading it would wait for a writer") << true;
    QTest::newRow("link to /dev/zero: reading it would never end") << false;
}

// Reaching the comparisons is half of the test: a window that tried to read either file would hang
// in its constructor rather than fail a check.
void StatisticsWindowTest::oddFileAtThePathShowsZerosAtOnce()
{
    QFETCH(bool, pipe);
    // The POSIX calls need the name in the file system's encoding, and the array must be a named
    // variable so that constData() stays valid for them.
    const QByteArray path = QFile::encodeName(FPath);
    QCOMPARE(pipe ? ::mkfifo(path.constData(), 0644) : ::symlink("/dev/zero", path.constData()), 0);
    TFormStatistica window;
    QCOMPARE(SeriesValues(*window.Chart1, window.Series1), Values(7, 0.0));
    QCOMPARE(SeriesValues(*window.Chart1, window.Series2), Values(7, 0.0));
}

// No file is written here, as caption, menu item, titles, labels and colours must not depend on
// there being results.
void StatisticsWindowTest::windowCarriesItsCaptionMenuAndSeries()
{
    TFormStatistica window;
    // The trailing space belongs to the expected caption, as it does to the first series' title
    // below.
    QCOMPARE(window.windowTitle(), QString("Статистика "));
    QCOMPARE(window.DesignSize(), QSize(792, 554));
    QCOMPARE(window.palette().color(QPalette::Window), QColor(128, 0, 128));
    QVERIFY(window.MenuItem());
    QCOMPARE(window.MenuItem()->objectName(), QString("N1"));
    QCOMPARE(window.MenuItem()->text(), QString("Завершить просмотр"));

    const TChartData& data = window.Chart1->Data();
    QCOMPARE(data.Title, QStringList({"Статистика по всем упражнениям", "(процент правильных ответов)"}));
    QCOMPARE(static_cast<int>(data.Series.size()), 2);
    const TBarSeries& last = data.Series[window.Series1];
    const TBarSeries& average = data.Series[window.Series2];
    QCOMPARE(last.Title, QString("Последнее "));
    QCOMPARE(average.Title, QString("Среднее"));
    QCOMPARE(last.Colour, QColor(128, 0, 128));
    QCOMPARE(average.Colour, QColor(255, 0, 255));
    QVERIFY(!last.Shaded);
    QVERIFY(average.Shaded);
    const QStringList labels = {"ч/б карты", "с/ч/б карты", "цвета", "цифры", "фигуры", "эмоции", "общий результат"};
    QCOMPARE(static_cast<int>(last.Points.size()), 7);
    QCOMPARE(static_cast<int>(average.Points.size()), 7);
    // The two series share the axis captions: the last-run points carry just a percent sign, the
    // average points carry the exercise's name.
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(last.Points[i].Label, QString("%"));
        QCOMPARE(last.Points[i].Colour, QColor(128, 0, 128));
        QCOMPARE(average.Points[i].Label, labels[i]);
        QCOMPARE(average.Points[i].Colour, QColor(255, 0, 255));
    }
}

void StatisticsWindowTest::endingTheViewReleasesTheWindowOnce()
{
    // A QPointer turns null when its object is destroyed, so it can still be asked about the
    // window after the release.
    QPointer<TChildForm> window = OpenFormStatistica();
    QCOMPARE(FormStatistica, window);
    window->MenuItem()->trigger();
    window->MenuItem()->trigger(); // a second request before the release does nothing more
    QVERIFY(window);               // not from inside its own handler
    // No event loop runs inside the test, so the postponed deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
    // The global pointer must be cleared along with the window, or later users of it would reach a
    // destroyed object.
    QCOMPARE(FormStatistica, nullptr);
}

void StatisticsWindowTest::contentIsFixedWhenTheWindowIsBuilt()
{
    TFormStatistica window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Saving has to succeed, otherwise the zeros expected below would prove nothing. Hiding,
    // showing and repainting then give the window its occasions to read the file again.
    QVERIFY(velarin::SaveRun(FPath.toStdString(), 3, 7, 10).Ok);
    window.hide();
    window.show();
    window.repaint();
    QCOMPARE(SeriesValues(*window.Chart1, window.Series1), Values(7, 0.0));
    QCOMPARE(SeriesValues(*window.Chart1, window.Series2), Values(7, 0.0));
}

void StatisticsWindowTest::chartFollowsTheWindowSize()
{
    TFormStatistica window;
    // Goes from the design size to a larger one and then below both, so the chart has to shrink as
    // well as grow.
    for (const QSize size : {QSize(792, 554), QSize(1000, 700), QSize(640, 400)}) {
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Showing and laying out may finish later than the call, hence the retrying comparison;
        // the geometry is compared once the size has arrived. The legend's top is a tenth of the
        // height: 55 for 554, 70 for 700, 40 for 400.
        QTRY_COMPARE(window.Chart1->size(), size);
        QCOMPARE(window.Chart1->Geometry().Chart, QRect(QPoint(0, 0), size));
        QCOMPARE(window.Chart1->Geometry().Legend.top(), qRound(size.height() * 0.10));
    }
}

void StatisticsWindowTest::chartFillsTheFramesClientArea()
{
    TMainForm frame;
    frame.show();
    TChildForm* child = OpenFormStatistica();
    QVERIFY(child);
    QCOMPARE(child, FormStatistica);
    frame.ShowChild(child);
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The viewport is the area inside the MDI frame, and it is measured after the frame is exposed
    // with the child already in it.
    const QSize client = frame.Client()->viewport()->size();
    QTRY_COMPARE(FormStatistica->Chart1->size(), client);
    // The frame's bar shows only the window's own item.
    QCOMPARE(frame.menuBar()->actions().size(), 1);
    QCOMPARE(frame.menuBar()->actions().front()->text(), QString("Завершить просмотр"));
}

// A pooled level adds up the hits expected from guessing, cards divided by options, over the
// exercises. Last runs: 3/2 + 3/3 + 8/8 + 10/10 + 12/12 = 5.5 of 36. All runs: 12/2 + 9/3 + 20/8 +
// 10/10 + 36/12 = 15.5 of 87.
void StatisticsWindowTest::barsCarryTheirChanceLevels()
{
    WriteFile(ExampleFile);
    TFormStatistica window;
    const TChartData& data = window.Chart1->Data();
    QCOMPARE(data.ChanceTitle, QString("Случайное угадывание"));
    // 100/N on both bars of an exercise, none where nothing was saved; overall
    // the pooled levels, 5.5 of 36 cards for the last runs and 15.5 of 87 for all.
    const double exercises[] = {100.0 / 2, 100.0 / 3, 100.0 / 8, 100.0 / 10, -1, 100.0 / 12};
    for (int series : {window.Series1, window.Series2})
        for (int k = 0; k < 6; ++k) {
            // The -1 in the table means that no level may be present. An absent level is an empty
            // optional, not a zero, so it is tested before it is read.
            const std::optional<double> level = data.Series[series].Points[k].Chance;
            QCOMPARE(level.has_value(), exercises[k] > 0);
            if (level)
                QVERIFY(qFuzzyCompare(*level, exercises[k]));
        }
    QVERIFY(qFuzzyCompare(*data.Series[window.Series1].Points[6].Chance, 100 * 5.5 / 36));
    QVERIFY(qFuzzyCompare(*data.Series[window.Series2].Points[6].Chance, 100 * 15.5 / 87));
    // The layout places a mark for every level.
    int marks = 0;
    for (const TBarGeometry& bar : window.Chart1->Geometry().Bars)
        marks += !bar.ChanceDashes.empty();
    // Fourteen bars less the two of the figures, which have no saved cards.
    QCOMPARE(marks, 12);
}

void StatisticsWindowTest::barTipsCompareWithGuessing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("last");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("tip");
    // The runs kept are those the player chose to end and save: the figure
    // says so, and no verdict of luck is given here.
    const auto kept = [](double anytime) {
        return "Только по сохранённым упражнениям:\nвероятность наугад дойти до такого результата, как бы долго ни играть:\n"
               + ProbabilityText(anytime, false)
               + ".\nВсе ответы, и сохранённые, и нет, — в дневнике: судить о везении там.";
    };
    // The pooled rows take their probability from the core, worked out from the same bytes the
    // window reads. They therefore check which figure is chosen and how it is worded, not its
    // calculation; the single exercises pass hits, cards and options directly.
    const velarin::TStatisticsChance chances = velarin::ComputeChances(velarin::ParseResults(ExampleFile.toStdString()));
    QTest::newRow("an exercise near chance") << ExampleFile << false << 0
        << "Черно-белые карты: все сохранённые упражнения\n"
           "5 верных из 12 (41,7 %)\n"
           "Простое угадывание даёт в среднем 50 %, то есть 6 из 12.\n" + kept(velarin::AnytimeProbability({5, 12, 2}));
    QTest::newRow("an exercise far above chance") << ExampleFile << false << 3
        << "Цифры: все сохранённые упражнения\n"
           "7 верных из 10 (70 %)\n"
           "Простое угадывание даёт в среднем 10 %, то есть 1 из 10.\n" + kept(velarin::AnytimeProbability({7, 10, 10}));
    QTest::newRow("no saved runs") << ExampleFile << true << 4
        << "Фигуры: последнее сохранённое упражнение\n"
           "Сохранённых упражнений нет.";
    QTest::newRow("overall, all runs pooled") << ExampleFile << false << 6
        << "Общий результат: все сохранённые упражнения\n"
           "32 верных из 87 (36,8 %)\n"
           "Простое угадывание даёт в среднем 17,8 %, то есть 15,5 из 87.\n" + kept(*chances.Average[6].Anytime);
    QTest::newRow("overall, last runs pooled") << ExampleFile << true << 6
        << "Общий результат: последнее сохранённое упражнение каждого вида\n"
           "14 верных из 36 (38,9 %)\n"
           "Простое угадывание даёт в среднем 15,3 %, то есть 5,5 из 36.\n" + kept(*chances.Last[6].Anytime);
    // The first exercise has -3 of 10 and the second 30 of 10, so the overall tip counts 27 of 20.
    // Such tips give the bare counts and the explanation, with no percentage and no probability.
    const QByteArray edited("-3 10 -3 10\n30 10 30 10\n");
    const QString contradiction = "Числа в файле результатов противоречат друг другу:\n"
                                  "верных ответов больше, чем карт, или есть отрицательные.\n"
                                  "Сравнить их с угадыванием нельзя.";
    QTest::newRow("hand-edited: more hits than cards") << edited << true << 1
        << "Серо-черно-белые карты: последнее сохранённое упражнение\n30 верных из 10\n" + contradiction;
    QTest::newRow("hand-edited: negative hits") << edited << false << 0
        << "Черно-белые карты: все сохранённые упражнения\n-3 верных из 10\n" + contradiction;
    QTest::newRow("hand-edited: overall") << edited << false << 6
        << "Общий результат: все сохранённые упражнения\n27 верных из 20\n" + contradiction;
}

void StatisticsWindowTest::barTipsCompareWithGuessing()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, last);
    QFETCH(int, category);
    QFETCH(QString, tip);
    WriteFile(file);
    TFormStatistica window;
    // The tip is stored with the point, so its text can be checked without showing the window or
    // moving a pointer.
    QCOMPARE(window.Chart1->Data().Series[last ? window.Series1 : window.Series2].Points[category].Tip, tip);
}

void StatisticsWindowTest::restingOnABarShowsItsTip()
{
    WriteFile(ExampleFile);
    TFormStatistica window;
    window.resize(792, 554);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TBarChart* chart = window.Chart1;
    // Taken after the window is exposed at its final size, since the points below are aimed with
    // these coordinates.
    const TChartGeometry& g = chart->Geometry();
    for (const TBarGeometry& bar : g.Bars) {
        // Digits and the overall result have values well above zero in both series of the example,
        // so the middle of the bar is a real target: four bars are tried.
        if (bar.Index != 3 && bar.Index != 6)
            continue;
        const QPoint body(bar.Left + bar.Width / 2 + 1, (bar.Top + bar.Floor) / 2);
        // Sending the help event directly stands in for a resting mouse and avoids the hover
        // delay. It is delivered before sendEvent() returns, so the event can live on the stack.
        QHelpEvent help(QEvent::ToolTip, body, chart->mapToGlobal(body));
        QApplication::sendEvent(chart, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), chart->Data().Series[bar.Series].Points[bar.Index].Tip);
        QVERIFY(QToolTip::text().startsWith(bar.Index == 3 ? "Цифры" : "Общий результат"));
    }
    // Over the back wall, away from every bar: no tip.
    const QPoint empty(g.Back.right() - 3, g.Back.top() + 3);
    QHelpEvent help(QEvent::ToolTip, empty, chart->mapToGlobal(empty));
    QApplication::sendEvent(chart, &help);
    // The tip of the last bar is still up when this event is sent, so the chart has to take it
    // down. Qt hides tips after a short delay, hence the retry.
    QTRY_VERIFY(!QToolTip::isVisible());
}

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(StatisticsWindowTest)
#include "ui_statistics_window.moc"
