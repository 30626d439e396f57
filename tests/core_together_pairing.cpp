// Pairing from a six-digit code and the sealed channel it keys: the right
// code pairs both sides with keys that match crosswise; a wrong code is
// refused on both sides after one try; someone in the middle who does not
// know the code, or who alters a byte, makes both sides refuse; and over
// the sealed channel a whole test plays while no card or salt crosses in
// the clear, and an altered or replayed frame is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "core/together/pairing.h"

using namespace velarin;

namespace {

using TBytes = std::vector<std::uint8_t>;

struct TQueue final : TBytePipe {
    TBytes Bytes;
    void Send(std::span<const std::uint8_t> bytes) override { Bytes.insert(Bytes.end(), bytes.begin(), bytes.end()); }
    TBytes Take() { return std::exchange(Bytes, {}); }
};

// Two pairings joined by queues; `Alter` may change what goes either way.
struct TMeeting {
    TQueue ToReceiver, ToSender;
    TPairing Sender, Receiver;
    std::function<void(TBytes&)> Alter;
    TMeeting(const std::string& senderCode, const std::string& receiverCode)
        : Sender(TTogetherRole::Sender, ToReceiver, senderCode), Receiver(TTogetherRole::Receiver, ToSender, receiverCode)
    {
        Sender.Start();
        for (int turn = 0; turn < 10 && (!ToReceiver.Bytes.empty() || !ToSender.Bytes.empty()); ++turn) {
            TBytes bytes = ToReceiver.Take();
            if (Alter)
                Alter(bytes);
            Receiver.Received(bytes);
            Sender.Received(ToSender.Take());
        }
    }
};

bool Contains(const TBytes& haystack, std::span<const std::uint8_t> needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

} // namespace

TEST(TogetherPairing, TheRightCodePairsWithKeysThatMatchCrosswise)
{
    const std::string code = DrawPairingCode();
    ASSERT_EQ(code.size(), 6u);
    EXPECT_TRUE(std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }));
    TMeeting m(code, code);
    ASSERT_EQ(m.Sender.State(), TPairing::TState::Paired);
    ASSERT_EQ(m.Receiver.State(), TPairing::TState::Paired);
    EXPECT_EQ(m.Sender.SendKey(), m.Receiver.ReceiveKey());
    EXPECT_EQ(m.Sender.ReceiveKey(), m.Receiver.SendKey());
    EXPECT_NE(m.Sender.SendKey(), m.Sender.ReceiveKey());
    // A second pairing with the same code has keys of its own.
    TMeeting again(code, code);
    EXPECT_NE(again.Sender.SendKey(), m.Sender.SendKey());
}

TEST(TogetherPairing, AWrongCodeIsRefusedOnBothSidesAfterOneTry)
{
    TMeeting m("123456", "123457");
    EXPECT_EQ(m.Sender.State(), TPairing::TState::Refused);
    EXPECT_EQ(m.Sender.Fault(), TPairing::TFault::WrongCode);
    EXPECT_EQ(m.Receiver.State(), TPairing::TState::Refused);
    EXPECT_EQ(m.Receiver.Fault(), TPairing::TFault::WrongCode);
    // No second guess on the same pairing: a fresh receiver with the right
    // code is not heard.
    TQueue toSender, toReceiver;
    TPairing right(TTogetherRole::Receiver, toSender, "123456");
    right.Received(m.ToReceiver.Bytes);   // nothing new from the refused sender
    TPairing sender(TTogetherRole::Sender, toReceiver, "123456");
    sender.Start();
    right.Received(toReceiver.Take());
    m.Sender.Received(toSender.Bytes);
    EXPECT_EQ(m.Sender.State(), TPairing::TState::Refused);
}

TEST(TogetherPairing, SomeoneInTheMiddleWithoutTheCodeMakesBothSidesRefuse)
{
    const std::string code = "402913";
    // A relay that pairs with each side on its own guess of the code.
    TQueue senderOut, receiverOut, relayToSender, relayToReceiver;
    TPairing sender(TTogetherRole::Sender, senderOut, code), receiver(TTogetherRole::Receiver, receiverOut, code);
    TPairing relayAsReceiver(TTogetherRole::Receiver, relayToSender, "000000"), relayAsSender(TTogetherRole::Sender, relayToReceiver, "000000");
    sender.Start();
    relayAsSender.Start();
    for (int turn = 0; turn < 10; ++turn) {
        relayAsReceiver.Received(senderOut.Take());
        sender.Received(relayToSender.Take());
        receiver.Received(relayToReceiver.Take());
        relayAsSender.Received(receiverOut.Take());
    }
    EXPECT_EQ(sender.State(), TPairing::TState::Refused);
    EXPECT_EQ(sender.Fault(), TPairing::TFault::WrongCode);
    EXPECT_EQ(receiver.State(), TPairing::TState::Refused);
    EXPECT_EQ(receiver.Fault(), TPairing::TFault::WrongCode);

    // A relay posing as the sender that, its guess refused, confirms all the
    // same with bytes of its own.
    {
        TQueue toRelay, relayOut;
        TPairing honest(TTogetherRole::Receiver, toRelay, code), relay(TTogetherRole::Sender, relayOut, "000000");
        relay.Start();
        honest.Received(relayOut.Take());
        relay.Received(toRelay.Take());
        ASSERT_EQ(relay.State(), TPairing::TState::Refused);
        TBytes confirm = {0, 33, 3};
        confirm.resize(confirm.size() + 32, 0x42);
        honest.Received(confirm);
        EXPECT_EQ(honest.State(), TPairing::TState::Refused);
        EXPECT_EQ(honest.Fault(), TPairing::TFault::WrongCode);
    }

    // A relay that passes everything on but changes one byte on the way.
    for (const std::size_t at : {std::size_t{5}, std::size_t{100}, std::size_t{270}}) {
        SCOPED_TRACE(at);
        bool altered = false;
        std::function<void(TBytes&)> alter = [&](TBytes& bytes) {
            if (!altered && bytes.size() > at) {
                bytes[at] ^= 0x10;
                altered = true;
            }
        };
        TQueue toReceiver, toSender;
        TPairing s(TTogetherRole::Sender, toReceiver, code), r(TTogetherRole::Receiver, toSender, code);
        s.Start();
        for (int turn = 0; turn < 10; ++turn) {
            TBytes bytes = toReceiver.Take();
            alter(bytes);
            r.Received(bytes);
            s.Received(toSender.Take());
        }
        EXPECT_TRUE(altered);
        EXPECT_EQ(s.State(), TPairing::TState::Refused);
        EXPECT_EQ(r.State(), TPairing::TState::Refused);
    }
}

TEST(TogetherPairing, ATestPlaysSealedAndNothingAlteredOrReplayedIsOpened)
{
    TMeeting m("777001", "777001");
    ASSERT_EQ(m.Sender.State(), TPairing::TState::Paired);
    ASSERT_EQ(m.Receiver.State(), TPairing::TState::Paired);
    TQueue wireToReceiver, wireToSender;
    TSealedPipe sealedToReceiver(wireToReceiver, m.Sender.SendKey()), sealedToSender(wireToSender, m.Receiver.SendKey());
    TOpener openAtReceiver(m.Receiver.ReceiveKey()), openAtSender(m.Sender.ReceiveKey());
    const TTestPlan plan{ekEmotions, 12, true};
    const TDeck deck = DrawDeck(plan);
    TSenderSession sender(sealedToReceiver, deck);
    TReceiverSession receiver(sealedToSender);
    TBytes wire;   // everything that crossed towards the receiver
    auto deliver = [](TBytes bytes, TOpener& opener, TTogetherSession& to) {
        opener.Feed(bytes);
        for (auto r = opener.Next(); r.Status == TOpener::TStatus::Opened; r = opener.Next())
            to.Received(r.Bytes);
    };
    auto pump = [&] {
        while (!wireToReceiver.Bytes.empty() || !wireToSender.Bytes.empty()) {
            TBytes bytes = wireToReceiver.Take();
            wire.insert(wire.end(), bytes.begin(), bytes.end());
            deliver(bytes, openAtReceiver, receiver);
            deliver(wireToSender.Take(), openAtSender, sender);
        }
    };
    sender.Start();
    pump();
    while (receiver.AwaitingAnswer()) {
        receiver.Answer(receiver.Index() % 12);
        pump();
    }
    EXPECT_EQ(receiver.Outcome().End, TTogetherEnd::Completed);
    EXPECT_EQ(sender.Outcome().End, TTogetherEnd::Completed);
    EXPECT_EQ(receiver.Cards(), deck.Cards);
    // The salt and the run of cards were sent, but never in the clear.
    EXPECT_FALSE(Contains(wire, deck.Salt));
    EXPECT_FALSE(Contains(wire, deck.Cards));

    // A frame sealed again for the same stream: the first opens, an altered
    // copy or the same frame a second time does not.
    TQueue out;
    TSealedPipe seal(out, m.Sender.SendKey());
    const TBytes header = out.Take();
    seal.Send(TBytes{1, 2, 3});
    const TBytes frame = out.Take();
    seal.Send(TBytes{4, 5, 6});
    const TBytes next = out.Take();
    const struct {
        const char* What;
        std::vector<TBytes> Parts;
        std::size_t Opened;
    } cases[] = {
        {"as sealed", {header, frame, next}, 2},
        {"a byte altered", {header, [&] { TBytes b = frame; b.back() ^= 1; return b; }()}, 0},
        {"replayed", {header, frame, frame}, 1},
        {"moved before the one sealed first", {header, next, frame}, 0},
        {"with another key", {header, frame}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TOpener opener(std::string_view(c.What) == "with another key" ? m.Sender.ReceiveKey() : m.Receiver.ReceiveKey());
        std::size_t opened = 0;
        TOpener::TStatus last = TOpener::TStatus::NeedMore;
        for (const auto& part : c.Parts) {
            opener.Feed(part);
            for (auto r = opener.Next();; r = opener.Next()) {
                last = r.Status;
                if (r.Status != TOpener::TStatus::Opened)
                    break;
                ++opened;
            }
        }
        EXPECT_EQ(opened, c.Opened);
        EXPECT_EQ(last, c.Opened == c.Parts.size() - 1 ? TOpener::TStatus::NeedMore : TOpener::TStatus::Refused);
    }
}
