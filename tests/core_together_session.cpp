// The two sides of a together-test over a pair of in-memory queues: a whole
// honest test of every exercise ends the same on both sides, with no card
// leaving the sender before its answer is recorded there; a sender that
// changes a card after committing is caught on both sides; a partner out of
// turn or sending garbage ends the test broken off on both sides; and
// either player may break it off, the answers so far kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "core/together/session.h"

using namespace velarin;

namespace {

using TBytes = std::vector<std::uint8_t>;

// Send queues bytes and delivers nothing, so a session's Send returns before the partner has
// reacted. Watch runs first, on a copy of what was sent, and so sees the sending session's state
// at the moment of sending.
struct TQueue final : TBytePipe {
    TBytes Bytes;
    std::function<void(const TBytes&)> Watch;
    void Send(std::span<const std::uint8_t> bytes) override
    {
        const TBytes frame(bytes.begin(), bytes.end());
        if (Watch)
            Watch(frame);
        Bytes.insert(Bytes.end(), frame.begin(), frame.end());
    }
    // The queue is left empty before the bytes are handed on, so replies written during delivery
    // start a new batch instead of changing the one being read.
    TBytes Take() { return std::exchange(Bytes, {}); }
};

// Every message in a stream of frames, in order.
std::vector<TTogetherMessage> Messages(const TBytes& bytes)
{
    // The reader starts fresh, so `bytes` has to begin at the start of a side's stream. Reading
    // stops alike when the bytes run out and when a frame is refused, and the caller cannot tell
    // which it was.
    TFrameReader reader;
    reader.Feed(bytes);
    std::vector<TTogetherMessage> out;
    for (auto r = reader.Next(); r.Status == TFrameReader::TStatus::Message; r = reader.Next())
        out.push_back(r.Message);
    return out;
}

// A sender and a receiver joined by two queues; what goes to the receiver
// may be rewritten on the way, as a cheating sender would write it.
struct TGame {
    // Members are initialised in the order they are declared: the deck and both queues must stand
    // before the two sessions, which are constructed from them.
    TDeck Deck;
    TQueue ToReceiver, ToSender;
    TSenderSession Sender{ToReceiver, Deck};
    TReceiverSession Receiver{ToSender};
    // Left empty, the bytes pass through unchanged. Set it before Sender.Start, so that
    // CheatReader sees the sender's stream from its first frame.
    std::function<void(TTogetherMessage&)> Cheat;
    // Reader and writer last as long as the game, not one Pump, so the rewritten frames form one
    // continuous stream like the sender's own.
    TFrameReader CheatReader;
    TFrameWriter CheatWriter;

    explicit TGame(const TTestPlan& plan) : Deck(DrawDeck(plan)) {}

    void Pump()
    {
        // Delivery on one side may put new bytes in the other queue, so the loop runs until both
        // are empty at once, which means both sides are waiting for a player or have ended.
        while (!ToReceiver.Bytes.empty() || !ToSender.Bytes.empty()) {
            TBytes bytes = ToReceiver.Take();
            // Each message is framed anew, changed or not. The receiver therefore gets well-formed
            // frames whose content lies, and must catch the cheat by its own checks, not by the
            // framing.
            if (Cheat) {
                CheatReader.Feed(bytes);
                bytes.clear();
                for (auto r = CheatReader.Next(); r.Status == TFrameReader::TStatus::Message; r = CheatReader.Next()) {
                    Cheat(r.Message);
                    const TBytes frame = CheatWriter.Frame(r.Message);
                    bytes.insert(bytes.end(), frame.begin(), frame.end());
                }
            }
            Receiver.Received(bytes);
            // The receiver's replies from this same pass are taken here too, so one pass can carry
            // a message over and its answer back.
            Sender.Received(ToSender.Take());
        }
    }
    // Plays cards until `upTo` are answered, each answer from `choose`.
    void Play(std::int32_t upTo, const std::function<std::int32_t(std::int32_t)>& choose)
    {
        // `upTo` is exclusive: Play(7, ...) from the start answers cards 0 to 6 and leaves card 7
        // open. If the test ends early AwaitingAnswer stops the loop without a failure, so callers
        // check the outcome themselves.
        while (Receiver.Index() < upTo && Receiver.AwaitingAnswer()) {
            // A failed ASSERT returns from Play only; the calling test goes on.
            ASSERT_TRUE(Receiver.Answer(choose(Receiver.Index())));
            Pump();
        }
    }
};

} // namespace

TEST(TogetherSession, AnHonestTestOfEveryExerciseEndsTheSameOnBothSides)
{
    // The seed is fixed, so a failing run can be repeated with the same choices.
    std::mt19937 random(43);
    for (int kind = 0; kind < ExerciseKindCount; ++kind) {
        for (const bool feedback : {true, false}) {
            // Every third game a receiver who always knows: a verdict other than guessing.
            const bool knows = kind % 3 == 0;
            SCOPED_TRACE(testing::Message() << "kind " << kind << (feedback ? ", feedback" : "") << (knows ? ", knows" : ""));
            const TTestPlan plan{static_cast<TExerciseKind>(kind), 25, feedback};
            const std::int32_t options = KindInfo(plan.Kind).Options;
            TGame game(plan);
            // No card leaves the sender before its answer is recorded there.
            TFrameReader watched;
            int recorded = 0;
            // The checks run inside the sender's own Send, before the receiver can get the frame.
            // Checking after Pump would be too late to tell whether the answer was recorded before
            // or after the card went out.
            game.ToReceiver.Watch = [&](const TBytes& frame) {
                watched.Feed(frame);
                // The loop ends on NeedMore rather than on anything but a message, so a refused
                // frame reaches the ASSERT below, which fails and leaves the lambda.
                for (auto r = watched.Next(); r.Status != TFrameReader::TStatus::NeedMore; r = watched.Next()) {
                    ASSERT_EQ(r.Status, TFrameReader::TStatus::Message);
                    const TTogetherMessage& m = r.Message;
                    recorded += m.Type == TMessageType::Recorded;
                    if (m.Type == TMessageType::Recorded) {
                        // Indexes count from 0, so a record for card 2 needs at least three
                        // answers held by the sender.
                        EXPECT_GT(game.Sender.Answers().size(), static_cast<std::size_t>(m.Index));
                        EXPECT_FALSE(game.Sender.ShownCard());   // answered: no longer shown
                    }
                    // The reveal carries the whole deck, so here every answer of the plan must be
                    // in, not just the one for the current card.
                    if (m.Type == TMessageType::Reveal) {
                        EXPECT_EQ(game.Sender.Answers().size(), static_cast<std::size_t>(plan.Length));
                    }
                }
            };
            // Watch is set by now, so the sender's very first frames are checked as well.
            game.Sender.Start();
            EXPECT_FALSE(game.Sender.ShownCard());   // the receiver is at no card yet
            game.Pump();
            std::int32_t hits = 0;
            for (std::int32_t k = 0; k < plan.Length; ++k) {
                ASSERT_TRUE(game.Receiver.AwaitingAnswer());
                // ShownCard is an optional: an empty one compares unequal to the card, so this
                // also fails when the sender shows nothing.
                ASSERT_EQ(game.Sender.ShownCard(), game.Deck.Cards[static_cast<std::size_t>(k)]);
                ASSERT_EQ(game.Receiver.Told().size(), static_cast<std::size_t>(k));
                // The knowing receiver reads the card straight from the sender object, past the
                // queues, and so hits every time. The others choose at random within the
                // exercise's options.
                const std::int32_t chosen = knows ? *game.Sender.ShownCard() : static_cast<std::int32_t>(random() % options);
                hits += chosen == game.Deck.Cards[static_cast<std::size_t>(k)];
                ASSERT_TRUE(game.Receiver.Answer(chosen));
                EXPECT_FALSE(game.Receiver.Answer(chosen));   // not again before it is recorded
                game.Pump();
                ASSERT_EQ(game.Receiver.Told().size(), static_cast<std::size_t>(k) + 1);
                // Told grows by one entry per recorded answer in both modes; without feedback the
                // entry is empty, so its size still counts the records.
                EXPECT_EQ(game.Receiver.Told().back(), feedback ? std::optional<std::int32_t>(game.Deck.Cards[static_cast<std::size_t>(k)]) : std::nullopt);
            }
            // The hits were counted here against the deck, independently of both sessions, so two
            // sides that agreed on a wrong count would still fail.
            const TTestJudgement expected = JudgeTest(hits, plan.Length, options);
            for (const TTogetherSession* side : {static_cast<const TTogetherSession*>(&game.Sender), static_cast<const TTogetherSession*>(&game.Receiver)}) {
                const TTogetherOutcome& o = side->Outcome();
                EXPECT_EQ(o.End, TTogetherEnd::Completed);
                EXPECT_EQ(o.Hits, hits);
                EXPECT_EQ(o.Answered, plan.Length);
                EXPECT_EQ(o.Judgement.Verdict, expected.Verdict);
                EXPECT_EQ(side->Answers(), game.Receiver.Answers());
            }
            if (knows) {
                // Knowing games score 25 hits out of 25, which has to give this verdict whatever
                // number of options the exercise has.
                EXPECT_EQ(expected.Verdict, TTestVerdict::Unlikely1);
            }
            // Without feedback no card was told during play, so there the receiver can have the
            // deck only from the reveal.
            EXPECT_EQ(game.Receiver.Cards(), game.Deck.Cards);
            EXPECT_EQ(recorded, plan.Length);
            EXPECT_FALSE(game.Receiver.Answer(0));
        }
    }
}

TEST(TogetherSession, ASenderThatChangesACardAfterCommittingIsCaughtOnBothSides)
{
    // The next option, with the last wrapping round to 0, so the changed card differs from the
    // true one yet stays in range. It is then caught as a lie, not refused as an impossible card.
    auto other = [](std::int32_t card, const TTestPlan& plan) { return (card + 1) % KindInfo(plan.Kind).Options; };
    // The cases that change a told card need feedback, since they read the card out of the record.
    // Where only the told card is changed, the reveal still fits the commitment, and just the
    // comparison with what was told can catch it.
    const struct {
        const char* What;
        bool Feedback;
        std::function<void(TTogetherMessage&, const TTestPlan&)> Cheat;
        TRevealCheck Check;
    } cases[] = {
        {"a card revealed other than committed", false,
         [&](TTogetherMessage& m, const TTestPlan& plan) { if (m.Type == TMessageType::Reveal) m.Cards[3] = static_cast<std::uint8_t>(other(m.Cards[3], plan)); },
         TRevealCheck::WrongCommitment},
        {"the salt changed", false,
         [](TTogetherMessage& m, const TTestPlan&) { if (m.Type == TMessageType::Reveal) m.Salt[0] ^= 1; },
         TRevealCheck::WrongCommitment},
        {"a card fewer revealed", false,
         [](TTogetherMessage& m, const TTestPlan&) { if (m.Type == TMessageType::Reveal) m.Cards.pop_back(); },
         TRevealCheck::WrongLength},
        {"a card told other than committed", true,
         [&](TTogetherMessage& m, const TTestPlan& plan) { if (m.Type == TMessageType::Recorded && m.Index == 2) m.Card = other(*m.Card, plan); },
         TRevealCheck::ToldCardDiffers},
        {"a card told and revealed changed alike", true,
         [&](TTogetherMessage& m, const TTestPlan& plan) {
             // Changing card 2 in the same way in both places makes told and revealed cards agree,
             // which leaves the commitment as the one check that can fail.
             if (m.Type == TMessageType::Recorded && m.Index == 2)
                 m.Card = other(*m.Card, plan);
             if (m.Type == TMessageType::Reveal)
                 m.Cards[2] = static_cast<std::uint8_t>(other(m.Cards[2], plan));
         },
         TRevealCheck::WrongCommitment},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const TTestPlan plan{ekFigures, 10, c.Feedback};
        TGame game(plan);
        // The sender session itself stays honest and its messages are altered on the way, so it
        // can learn of the mismatch only from what the receiver sends back.
        game.Cheat = [&](TTogetherMessage& m) { c.Cheat(m, plan); };
        game.Sender.Start();
        game.Pump();
        game.Play(plan.Length, [](std::int32_t k) { return k % 6; });
        EXPECT_EQ(game.Receiver.Outcome().End, TTogetherEnd::Unverified);
        EXPECT_EQ(game.Receiver.Outcome().Check, c.Check);
        EXPECT_EQ(game.Sender.Outcome().End, TTogetherEnd::Unverified);
        // Cards that failed the check are not offered to the caller as the deck.
        EXPECT_TRUE(game.Receiver.Cards().empty());
    }
}

TEST(TogetherSession, APartnerOutOfTurnOrOutOfRangeBreaksTheTestOff)
{
    // The defaults are those of an honest receiver at card 0, with the same plan as the sender
    // below, so each case changes just the field or the order it is about.
    auto msg = [](TMessageType type, std::int32_t index = 0, std::int32_t chosen = 0) {
        TTogetherMessage m;
        m.Type = type;
        m.Index = index;
        m.Chosen = chosen;
        m.Role = TTogetherRole::Receiver;
        m.Plan = {ekBlackWhite, 10, true};
        return m;
    };
    using T = TMessageType;
    const auto hello = msg(T::Hello), at0 = msg(T::AtCard), answer0 = msg(T::Answer);
    auto otherPlan = hello;
    otherPlan.Plan.Length = 11;
    auto senderRole = hello;
    senderRole.Role = TTogetherRole::Sender;
    const struct {
        const char* What;
        std::vector<TTogetherMessage> Frames;
        std::size_t Recorded;   // answers the sender may record before it
    } cases[] = {
        {"answer 1 while at card 0", {hello, at0, msg(T::Answer, 1)}, 0},
        {"answer 1 before it is at card 1", {hello, at0, answer0, msg(T::Answer, 1)}, 1},
        {"answer 0 again", {hello, at0, answer0, answer0}, 1},
        {"an answer before it is at a card", {hello, answer0}, 0},
        {"at card 1 while at card 0", {hello, msg(T::AtCard, 1)}, 0},
        {"at card 0 twice", {hello, at0, at0}, 0},
        {"an option the exercise lacks", {hello, at0, msg(T::Answer, 0, 2)}, 0},
        {"another plan accepted", {otherPlan}, 0},
        {"a hello as a sender", {senderRole}, 0},
        {"a second hello", {hello, hello}, 0},
        {"an answer before the hello", {at0, answer0}, 0},
        {"a reckoning before the reveal", {hello, at0, answer0, msg(T::End)}, 1},
        {"a commitment from the receiver", {hello, msg(T::Commitment)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TQueue toReceiver;
        TSenderSession sender(toReceiver, DrawDeck({ekBlackWhite, 10, true}));
        sender.Start();
        // One writer frames the whole case, so the frames follow on from each other and the
        // refusal has to come from the session's order of turns.
        TFrameWriter receiver;
        for (const auto& m : c.Frames)
            sender.Received(receiver.Frame(m));
        EXPECT_EQ(sender.Outcome().End, TTogetherEnd::BrokenOff);
        EXPECT_EQ(sender.Outcome().Reason, TBreakReason::Protocol);
        // The sender found the fault itself; ByPartner is for the side that is told of the break.
        EXPECT_FALSE(sender.Outcome().ByPartner);
        EXPECT_EQ(sender.Answers().size(), c.Recorded);
        EXPECT_FALSE(sender.ShownCard());
        // The break must be the last thing written: the partner is told, and nothing follows it.
        // Nor may the deck have been revealed at any point to a partner who broke the rules.
        const auto sent = Messages(toReceiver.Bytes);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().Type, T::BrokenOff);
        for (const auto& m : sent)
            EXPECT_NE(m.Type, T::Reveal);
    }
}

TEST(TogetherSession, EitherSideBreaksItOffAndTheAnswersSoFarAreKept)
{
    const TTestPlan plan{ekColours, 25, true};
    enum { BySender, ByReceiver, GarbageToReceiver, ReplayToSender };
    for (const int how : {BySender, ByReceiver, GarbageToReceiver, ReplayToSender}) {
        SCOPED_TRACE(how);
        TGame game(plan);
        TBytes lastToSender;
        // Each frame replaces the one before, so after Play this holds the receiver's newest
        // frame, which the sender has already taken in.
        game.ToSender.Watch = [&](const TBytes& frame) { lastToSender = frame; };
        game.Sender.Start();
        game.Pump();
        game.Play(7, [](std::int32_t k) { return k % 8; });
        switch (how) {
        case BySender: game.Sender.BreakOff(TBreakReason::User); break;
        case ByReceiver: game.Receiver.BreakOff(TBreakReason::Timeout); break;
        // The bytes go straight to the receiver, past the queue. Four of them must be enough for a
        // refusal as oversized; the side may not sit waiting for the rest of the frame.
        case GarbageToReceiver: game.Receiver.Received(TBytes{0xFF, 0xFF, 0xFF, 0xFF}); break;
        // The frame is well formed and was accepted once, so it has to be refused for being
        // repeated, before its content counts as a move.
        case ReplayToSender: game.Sender.Received(lastToSender); break;
        }
        // Carries the break to the other side, which until now has not heard of it.
        game.Pump();
        const TTogetherOutcome &s = game.Sender.Outcome(), &r = game.Receiver.Outcome();
        EXPECT_EQ(s.End, TTogetherEnd::BrokenOff);
        EXPECT_EQ(r.End, TTogetherEnd::BrokenOff);
        // The side that ends the test is the one whose player broke off or the one that read the
        // bad bytes. For the replay that is the sender, so the receiver is the one with ByPartner
        // set.
        const bool senderFirst = how == BySender || how == ReplayToSender;
        EXPECT_EQ(s.ByPartner, !senderFirst);
        EXPECT_EQ(r.ByPartner, senderFirst);
        EXPECT_EQ(s.Reason, r.Reason);
        EXPECT_EQ(s.Reason, how == BySender ? TBreakReason::User : how == ByReceiver ? TBreakReason::Timeout : TBreakReason::Protocol);
        // The refusal is looked up on the side that read the bad bytes; where a player broke off,
        // it must be None.
        EXPECT_EQ((how == GarbageToReceiver ? r : s).Refusal,
                  how == GarbageToReceiver ? TFrameRefusal::Oversized : how == ReplayToSender ? TFrameRefusal::Replayed : TFrameRefusal::None);
        // Both sides kept the seven answers and agree on their hits, judged on the planned length.
        std::int32_t hits = 0;
        for (std::size_t k = 0; k < 7; ++k)
            hits += game.Deck.Cards[k] == k % 8;
        for (const TTogetherOutcome* o : {&s, &r}) {
            EXPECT_EQ(o->Answered, 7);
            EXPECT_EQ(o->Hits, hits);
            EXPECT_EQ(o->Judgement.Chance.Cards, plan.Length);
        }
        EXPECT_FALSE(game.Receiver.Answer(0));
        EXPECT_FALSE(game.Sender.ShownCard());
    }
}

TEST(TogetherSession, ASenderOutOfTurnBreaksTheTestOff)
{
    using T = TMessageType;
    const TTestPlan plan{ekDigits, 10, true};
    // Role keeps its default, which has to be the sender's, or the cases that answer card 0 would
    // not get past the hello. The commitment is not filled in either, as no case gets as far as
    // checking it.
    auto msg = [&](T type, std::int32_t index = 0) {
        TTogetherMessage m;
        m.Type = type;
        m.Index = index;
        m.Plan = plan;
        return m;
    };
    const auto hello = msg(T::Hello), commitment = msg(T::Commitment);
    auto told0 = msg(T::Recorded);
    told0.Card = 3;
    auto reveal = msg(T::Reveal);
    // Ten cards fit the plan's length, so this reveal is wrong for coming too early and not for
    // its size.
    reveal.Cards.assign(10, 3);
    auto receiverRole = hello;
    receiverRole.Role = TTogetherRole::Receiver;
    const struct {
        const char* What;
        std::vector<TTogetherMessage> Frames;
        bool AnswerFirst;   // the receiver answers card 0 after the first two frames
    } cases[] = {
        {"a commitment before the hello", {commitment, hello}, false},
        {"a hello as a receiver", {receiverRole}, false},
        {"a second commitment", {hello, commitment, commitment}, false},
        {"a record of an answer not given", {hello, commitment, told0}, false},
        {"the cards revealed before the last answer", {hello, commitment, reveal}, true},
        {"a record of another card", {hello, commitment, msg(T::Recorded, 1)}, true},
        {"a record without its card when cards are shown", {hello, commitment, msg(T::Recorded)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TQueue toSender;
        TReceiverSession receiver(toSender);
        TFrameWriter sender;
        for (std::size_t i = 0; i < c.Frames.size(); ++i) {
            // Frames 0 and 1 are the hello and the commitment, after which the receiver is at card
            // 0. Answering here makes the third frame arrive while a record of answer 0 is due.
            if (i == 2 && c.AnswerFirst) {
                EXPECT_TRUE(receiver.Answer(5));
            }
            receiver.Received(sender.Frame(c.Frames[i]));
        }
        EXPECT_EQ(receiver.Outcome().End, TTogetherEnd::BrokenOff);
        EXPECT_EQ(receiver.Outcome().Reason, TBreakReason::Protocol);
        EXPECT_TRUE(receiver.Cards().empty());
        // Answer is tried only if the receiver still claims to wait for one, and then it must
        // refuse.
        EXPECT_FALSE(receiver.AwaitingAnswer() && receiver.Answer(0));
        const auto sent = Messages(toSender.Bytes);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().Type, T::BrokenOff);
    }
}

// The streams of an honest test, mutated, against a fresh side of each role
// that answers whenever it may: it never crashes or hangs, it writes only
// well-formed frames whatever it is sent, and it ends broken off or waits;
// a test that ends otherwise has every answer recorded.
TEST(TogetherSession, MutatedStreamsNeverMakeASideWriteGarbage)
{
    const TTestPlan plan{ekGreyBlackWhite, 8, true};
    TGame honest(plan);
    TBytes toReceiver, toSender;
    // Pump empties the queues as it goes, so the full stream of each direction has to be gathered
    // here, frame by frame.
    honest.ToReceiver.Watch = [&](const TBytes& f) { toReceiver.insert(toReceiver.end(), f.begin(), f.end()); };
    honest.ToSender.Watch = [&](const TBytes& f) { toSender.insert(toSender.end(), f.begin(), f.end()); };
    honest.Sender.Start();
    honest.Pump();
    honest.Play(plan.Length, [](std::int32_t k) { return k % 3; });
    ASSERT_EQ(honest.Receiver.Outcome().End, TTogetherEnd::Completed);

    std::mt19937 random(4343);
    // Gives 0 to n - 1. `n` must be at least 1, since n - 1 would wrap round for 0. The
    // distribution's algorithm is left to the library, so the same seed may give other rounds
    // elsewhere.
    auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::map<TTogetherEnd, int> ends;
    for (int round = 0; round < 3000; ++round) {
        const bool toTheReceiver = round % 2 == 0;
        // Each round starts from the intact stream, so changes do not pile up. A new byte may
        // happen to equal the old one, which leaves that byte as it was.
        TBytes bytes = toTheReceiver ? toReceiver : toSender;
        // Mostly one byte changed, so that some rounds get far into the test.
        for (std::size_t flips = round % 5 == 0 ? 1 + below(3) : 1; flips > 0; --flips)
            bytes[below(bytes.size())] = static_cast<std::uint8_t>(below(256));
        // Every third round also loses its tail, possibly all of it, which tries a side whose
        // partner falls silent.
        if (round % 3 == 0)
            bytes.resize(below(bytes.size()));
        TQueue out;
        // The honest deck is used again so that the recorded receiver's messages fit the new
        // sender's plan. Both sessions write to `out`, but just the one under test is started or
        // fed.
        TSenderSession sender(out, honest.Deck);
        TReceiverSession receiver(out);
        TTogetherSession& side = toTheReceiver ? static_cast<TTogetherSession&>(receiver) : sender;
        if (!toTheReceiver)
            sender.Start();
        // The receiver byte by byte, answering as soon as it may; the sender in pieces.
        for (std::size_t at = 0; at < bytes.size();) {
            // The recorded stream holds the records of answers, and a record of an answer not yet
            // given breaks the test off. Single bytes let the receiver answer between two frames.
            // The receiver's own stream already contains its answers, so the sender can take
            // pieces of 1 to 40 bytes, cut anywhere.
            const std::size_t piece = toTheReceiver ? 1 : std::min(bytes.size() - at, 1 + below(40));
            side.Received(std::span(bytes).subspan(at, piece));
            at += piece;
            // The same choices as in the honest game, so that an unharmed stream still fits them.
            if (toTheReceiver && receiver.AwaitingAnswer())
                receiver.Answer(receiver.Index() % 3);
        }
        TFrameReader written;
        written.Feed(out.Bytes);
        auto r = written.Next();
        // Stops at the first result that is not a message. NeedMore means all frames written were
        // accepted; a refusal would mean the side had written a bad one.
        while (r.Status == TFrameReader::TStatus::Message)
            r = written.Next();
        ASSERT_EQ(r.Status, TFrameReader::TStatus::NeedMore) << "round " << round << ": " << RefusalWords(r.Refusal);
        const TTogetherOutcome& o = side.Outcome();
        ++ends[o.End];
        if (o.End == TTogetherEnd::Completed || o.End == TTogetherEnd::Unverified) {
            EXPECT_EQ(o.Answered, plan.Length) << "round " << round;
        }
    }
    // The rounds reached every end.
    EXPECT_GT(ends[TTogetherEnd::BrokenOff], 100);
    // A side still waiting counts as None. These thresholds keep the test from passing when nearly
    // all rounds die at the first frames; an end not reached reads as 0 from the map and fails.
    EXPECT_GT(ends[TTogetherEnd::None], 100);
    EXPECT_GT(ends[TTogetherEnd::Unverified], 10);
}
