// The together-test over TCP on 127.0.0.1: pairing from the code until both
// sides are paired (the goal: within a second), and one receiver's answer
// from the call until the sender's session has recorded it (the goal:
// within 16 ms). Both ends run in this one process and event loop, so each
// figure includes both sides' work.

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

#include "core/together/commitment.h"
#include "ui/together/link.h"

using namespace velarin;

namespace {

struct TPair {
    TTogetherLink Sender;
    TTogetherLink Receiver;
    explicit TPair(const TTestPlan& plan)
        : Sender(TTogetherRole::Sender, "271828", DrawDeck(plan)), Receiver(TTogetherRole::Receiver, "271828")
    {
        Sender.Listen(QHostAddress(QHostAddress::LocalHost));
        Receiver.Connect(QHostAddress(QHostAddress::LocalHost), Sender.Port());
    }
};

template <typename TDone>
bool Spin(TDone done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

void BM_TogetherPairing(benchmark::State& state)
{
    for (auto _ : state) {
        TPair p({ekColours, 10, true});
        if (!Spin([&] { return p.Sender.IsPaired() && p.Receiver.IsPaired(); })) {
            state.SkipWithError("no pairing");
            return;
        }
    }
}
BENCHMARK(BM_TogetherPairing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_TogetherAnswerReachesSender(benchmark::State& state)
{
    std::unique_ptr<TPair> p;
    for (auto _ : state) {
        state.PauseTiming();
        if (!p || p->Sender.Session()->Ended() || p->Receiver.Session()->Index() >= TestMaxLength - 1)
            p = std::make_unique<TPair>(TTestPlan{ekFigures, TestMaxLength, true});
        if (!Spin([&] { return p->Receiver.Receiver() && p->Receiver.Receiver()->AwaitingAnswer() && p->Sender.Sender() && p->Sender.Sender()->ShownCard(); })) {
            state.SkipWithError("no card");
            return;
        }
        const std::size_t recorded = p->Sender.Session()->Answers().size();
        state.ResumeTiming();
        p->Receiver.Answer(1);
        if (!Spin([&] { return p->Sender.Session()->Answers().size() > recorded; })) {
            state.SkipWithError("the answer did not arrive");
            return;
        }
    }
}
BENCHMARK(BM_TogetherAnswerReachesSender)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(500);

} // namespace
