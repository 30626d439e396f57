// Opening the statistics window: read the results file, compute the values and
// their chances against guessing, build the window and paint its first frame
// to a pixmap; and the layout and painting steps of the chart on their own.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <fstream>

#include "ui/statistics/barchart.h"
#include "ui/statistics/formstatistica.h"
#include "ui/files/resultsfile.h"

namespace {

constexpr QSize ClientSize{792, 554};

void OpenStatisticsWindow(benchmark::State& state, const char* results)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("Rezult.rzt").toStdString();
    std::ofstream(path) << results;
    SetResultsFilePath(path);
    QPixmap frame(ClientSize);
    for (auto _ : state) {
        TFormStatistica window;
        window.resize(ClientSize);
        window.render(&frame);
        benchmark::DoNotOptimize(frame);
    }
    SetResultsFilePath({});
}

void BM_OpenStatisticsWindow(benchmark::State& state)
{
    OpenStatisticsWindow(state, "5 10 30 60 12 20 40 100 3 20 50 400 7 10 7 10 10 10 25 40 0 0 9 36 ");
}
BENCHMARK(BM_OpenStatisticsWindow)->Unit(benchmark::kMillisecond);

// The dearest file for the probabilities: both overall values pool 1 998
// cards over all six exercises, the most that are still convolved exactly.
void BM_OpenStatisticsWindowExactLimit(benchmark::State& state)
{
    OpenStatisticsWindow(state, "100 333 100 333 100 333 100 333 100 333 100 333 "
                                "100 333 100 333 100 333 100 333 100 333 100 333 ");
}
BENCHMARK(BM_OpenStatisticsWindowExactLimit)->Unit(benchmark::kMillisecond);

TBarChart* FilledChart()
{
    auto* chart = new TBarChart;
    chart->SetTitle({"Статистика по всем упражнениям", "(процент правильных ответов)"});
    const int s1 = chart->AddSeries("Последнее ", QColor(128, 0, 128), false);
    const int s2 = chart->AddSeries("Среднее", QColor(255, 0, 255), true);
    for (int i = 0; i < 7; ++i) {
        chart->AddPoint(s1, 15 * i, "%", QColor(128, 0, 128));
        chart->AddPoint(s2, 100 - 12 * i, "цифры", QColor(255, 0, 255));
    }
    chart->resize(ClientSize);
    return chart;
}

void BM_LayoutChart(benchmark::State& state)
{
    std::unique_ptr<TBarChart> chart(FilledChart());
    const TChartMetrics metrics = TBarChart::Metrics();
    for (auto _ : state)
        benchmark::DoNotOptimize(LayoutChart(chart->Data(), chart->Settings(), metrics, ClientSize));
}
BENCHMARK(BM_LayoutChart)->Unit(benchmark::kMicrosecond);

void BM_PaintChart(benchmark::State& state)
{
    std::unique_ptr<TBarChart> chart(FilledChart());
    chart->Geometry();
    QPixmap frame(ClientSize);
    for (auto _ : state) {
        QPainter painter(&frame);
        chart->Render(painter);
    }
}
BENCHMARK(BM_PaintChart)->Unit(benchmark::kMillisecond);

} // namespace
