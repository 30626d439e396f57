// The test's dialog: how long a change of the exercise or the length takes
// until its lines are new and painted (the goal: well within one frame of
// 16 ms), and what of that the needed hits themselves take.

#include "core/chance/chance.h"
#include "ui/exercises/formproverka.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <benchmark/benchmark.h>

namespace {

// Arguments: the kind (0: two options, the most hits needed; 5: twelve), the cards.
void Args(benchmark::internal::Benchmark* b)
{
    for (const int kind : {int(velarin::ekBlackWhite), int(velarin::ekEmotions)})
        for (const int cards : {25, 200, 1000})
            b->Args({kind, cards});
}

} // namespace

static void BM_NeededHits(benchmark::State& state)
{
    const auto kind = static_cast<velarin::TExerciseKind>(state.range(0));
    const auto cards = static_cast<std::int64_t>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(velarin::NeededHits(cards, velarin::KindInfo(kind).Options));
}
BENCHMARK(BM_NeededHits)->Apply(Args)->Unit(benchmark::kMicrosecond);

// The length typed (the field's text changes, as with each key), the lines
// made and laid out, and the dialog painted. Each round alternates between
// two lengths next to each other, so every change is a real one.
static void BM_ChangeLength(benchmark::State& state)
{
    const auto kind = static_cast<velarin::TExerciseKind>(state.range(0));
    const auto cards = static_cast<int>(state.range(1));
    TFormProverka dialog({kind, cards, true});
    dialog.show();
    QCoreApplication::processEvents();
    auto* field = dialog.findChild<QComboBox*>(QStringLiteral("ComboBoxCards"));
    const QString texts[] = {QString::number(cards), QString::number(cards - 1)};
    int i = 0;
    for (auto _ : state) {
        field->setEditText(texts[++i % 2]);
        QCoreApplication::sendPostedEvents();
        dialog.repaint();
    }
}
BENCHMARK(BM_ChangeLength)->Apply(Args)->Unit(benchmark::kMicrosecond);

// The exercise changed with the length standing.
static void BM_ChangeExercise(benchmark::State& state)
{
    const auto cards = static_cast<int>(state.range(1));
    TFormProverka dialog({velarin::ekBlackWhite, cards, true});
    dialog.show();
    QCoreApplication::processEvents();
    auto* field = dialog.findChild<QComboBox*>(QStringLiteral("ComboBoxKind"));
    const int kinds[] = {int(velarin::ekBlackWhite), int(state.range(0) ? velarin::ekEmotions : velarin::ekGreyBlackWhite)};
    int i = 0;
    for (auto _ : state) {
        field->setCurrentIndex(kinds[++i % 2]);
        QCoreApplication::sendPostedEvents();
        dialog.repaint();
    }
}
BENCHMARK(BM_ChangeExercise)->Apply(Args)->Unit(benchmark::kMicrosecond);
