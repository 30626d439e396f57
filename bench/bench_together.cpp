// The together-test's own work on one machine, without a network: a whole
// pairing from the code, and one answer's way from the receiver to the
// sender and its record back, both sealed. The network's time comes on top.
#include <benchmark/benchmark.h>

#include <utility>

#include "core/together/pairing.h"

using namespace velarin;

namespace {

struct TQueue final : TBytePipe {
    std::vector<std::uint8_t> Bytes;
    void Send(std::span<const std::uint8_t> bytes) override { Bytes.insert(Bytes.end(), bytes.begin(), bytes.end()); }
    std::vector<std::uint8_t> Take() { return std::exchange(Bytes, {}); }
};

void Deliver(std::vector<std::uint8_t> bytes, TOpener& opener, TTogetherSession& to)
{
    opener.Feed(bytes);
    for (auto r = opener.Next(); r.Status == TOpener::TStatus::Opened; r = opener.Next())
        to.Received(r.Bytes);
}

void BM_Pairing(benchmark::State& state)
{
    for (auto _ : state) {
        TQueue toReceiver, toSender;
        TPairing sender(TTogetherRole::Sender, toReceiver, "123456"), receiver(TTogetherRole::Receiver, toSender, "123456");
        sender.Start();
        while (!toReceiver.Bytes.empty()) {
            receiver.Received(toReceiver.Take());
            sender.Received(toSender.Take());
        }
        if (sender.State() != TPairing::TState::Paired)
            state.SkipWithError("not paired");
    }
}
BENCHMARK(BM_Pairing)->Unit(benchmark::kMillisecond);

// A test of the longest length is played in a loop; each iteration is one
// answer sealed, opened, recorded, and its record sealed and opened.
void BM_SealedAnswer(benchmark::State& state)
{
    const TChannelKey toReceiverKey{1}, toSenderKey{2};
    auto game = [&] {
        struct TGame {
            TQueue WireToReceiver, WireToSender;
            TSealedPipe SealToReceiver, SealToSender;
            TOpener OpenAtReceiver, OpenAtSender;
            TSenderSession Sender;
            TReceiverSession Receiver;
            TGame(const TChannelKey& r, const TChannelKey& s)
                : SealToReceiver(WireToReceiver, r), SealToSender(WireToSender, s), OpenAtReceiver(r), OpenAtSender(s),
                  Sender(SealToReceiver, DrawDeck({ekColours, TestMaxLength, true})), Receiver(SealToSender) {}
            void Pump()
            {
                while (!WireToReceiver.Bytes.empty() || !WireToSender.Bytes.empty()) {
                    Deliver(WireToReceiver.Take(), OpenAtReceiver, Receiver);
                    Deliver(WireToSender.Take(), OpenAtSender, Sender);
                }
            }
        };
        auto g = std::make_unique<TGame>(toReceiverKey, toSenderKey);
        g->Sender.Start();
        g->Pump();
        return g;
    };
    auto g = game();
    for (auto _ : state) {
        if (!g->Receiver.AwaitingAnswer()) {
            state.PauseTiming();
            g = game();
            state.ResumeTiming();
        }
        g->Receiver.Answer(3);
        g->Pump();
    }
}
BENCHMARK(BM_SealedAnswer)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
