// The digit, figures and emotions windows: building one (with its embedded
// pictures decoded) until it is first rendered, and one answer from the key
// or click until the window is rendered again. Run with
// --benchmark_repetitions=N to get medians.

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "ui/files/play.h"
#include "core/cards/cards.h"
#include "ui/exercises/exerciseform.h"
#include "ui/common/openers.h"
#include "ui/files/resultsfile.h"

namespace {

std::unique_ptr<TExerciseForm> Build(TChildForm* (*open)())
{
    std::unique_ptr<TExerciseForm> window(static_cast<TExerciseForm*>(open()));
    window->resize(window->DesignSize());
    return window;
}

void BM_Open(benchmark::State& state, TChildForm* (*open)())
{
    QPixmap canvas(792, 554);
    for (auto _ : state) {
        auto window = Build(open);
        window->render(&canvas);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// `byKey`: Space on the focused button instead of a click.
void BM_Answer(benchmark::State& state, TChildForm* (*open)(), bool byKey)
{
    velarin::SeedCardsFrom(0);
    auto window = Build(open);
    window->show();
    QCoreApplication::processEvents();
    QPixmap canvas(window->size());
    const auto& buttons = window->OptionButtons();
    qsizetype i = 0;
    for (auto _ : state) {
        QAbstractButton* button = buttons[i++ % buttons.size()];
        if (byKey) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(button, &press);
            QApplication::sendEvent(button, &release);
        } else {
            button->click();
        }
        window->render(&canvas);
        if (i % 4 == 0)
            window->Timer1Timer();
    }
    Play().SetCounters(window->Kind(), {});
}

BENCHMARK_CAPTURE(BM_Open, digits, OpenFormCifra)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Open, figures, OpenFormFigura)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Open, emotions, OpenFormImocii)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Answer, digits_by_space, OpenFormCifra, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Answer, figures, OpenFormFigura, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Answer, emotions, OpenFormImocii, false)->Unit(benchmark::kMicrosecond);

} // namespace
