// One answer in process: the click delivered to an option button until the
// card, the labels and the gauge are repainted (the window rendered into a
// pixmap), its journal write included. Reports the median and 99th percentile
// of single answers.

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

#include "core/cards/cards.h"
#include "core/exercise/exercise.h"
#include "ui/exercises/exerciseform.h"
#include "ui/files/journalfile.h"
#include "ui/common/openers.h"
#include "ui/files/resultsfile.h"

namespace {

void Click(QAbstractButton* button)
{
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
}

void AnswerOnce(benchmark::State& state, TChildForm* (*open)())
{
    velarin::SeedCardsFrom(0);
    // A journal of its own in a scratch folder, begun before the clock starts.
    QTemporaryDir dir;
    SetResultsFilePath(dir.filePath(QStringLiteral("Rezult.rzt")).toStdString());
    std::unique_ptr<TExerciseForm> window(static_cast<TExerciseForm*>(open()));
    window->show();
    QCoreApplication::processEvents();
    QPixmap canvas(window->size());
    const auto& buttons = window->OptionButtons();
    std::vector<double> samples;
    samples.reserve(1 << 16);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Click(buttons[static_cast<qsizetype>(i++ % static_cast<std::size_t>(buttons.size()))]);
        window->render(&canvas);
        QCoreApplication::sendPostedEvents();
        const auto stop = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        // Put the card face down again now and then, as the timer would.
        if (i % 4 == 0)
            window->Timer1Timer();
    }
    std::sort(samples.begin(), samples.end());
    const auto at = [&samples](double q) {
        return samples.empty() ? 0.0 : samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1))];
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    window.reset();
    ResetJournal();
    SetResultsFilePath({});
}

void BM_AnswerBlackWhite(benchmark::State& state) { AnswerOnce(state, OpenFormTemplate); }
void BM_AnswerGreyBlackWhite(benchmark::State& state) { AnswerOnce(state, OpenFormSerajaCarta); }
void BM_AnswerColour(benchmark::State& state) { AnswerOnce(state, OpenFormCveta); }

// A test's last answer: the click until the window is repainted with the
// result in place of the options, the test saved to "Rezult.rzt" and its end
// written to the journal.
void BM_TestLastAnswer(benchmark::State& state)
{
    QTemporaryDir dir;
    SetResultsFilePath(dir.filePath(QStringLiteral("Rezult.rzt")).toStdString());
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TExerciseForm> window(static_cast<TExerciseForm*>(OpenFormCveta()));
        window->StartTest({velarin::ekColours, 5, true});
        window->show();
        QCoreApplication::processEvents();
        QPixmap canvas(window->size());
        const auto& buttons = window->OptionButtons();
        for (int i = 0; i < 4; ++i)
            Click(buttons[i]);
        window->render(&canvas);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Click(buttons[4]);
        window->render(&canvas);
        QCoreApplication::sendPostedEvents();
        const auto stop = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples.empty() ? 0.0 : samples[samples.size() / 2];
    state.counters["max_us"] = samples.empty() ? 0.0 : samples.back();
    ResetJournal();
    SetResultsFilePath({});
}

BENCHMARK(BM_AnswerBlackWhite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnswerGreyBlackWhite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnswerColour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TestLastAnswer)->Unit(benchmark::kMicrosecond)->Iterations(60);

} // namespace
