// The together-test's frames: every message survives the trip, in one piece
// or byte by byte; every malformed, oversized, replayed or wrong-version
// frame is refused with its reason and nothing after it is read; and any
// bytes at all end in messages that are exactly the frames they came from,
// or a refusal, never anything else.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/together/messages.h"

using namespace velarin;

namespace {

using TBytes = std::vector<std::uint8_t>;

// A frame as the wire has it, with any header the test likes.
TBytes Raw(std::uint32_t version, std::uint32_t type, std::uint32_t sequence, const TBytes& payload)
{
    // The length field counts what follows it, header and payload, but not its own four bytes: a
    // pause, with no payload, has length 6 and takes 10 bytes on the wire.
    const auto length = static_cast<std::uint32_t>(FrameHeaderBytes + payload.size());
    // Numbers go out highest byte first, and the casts keep just the low byte, so version and type
    // must be below 256 to arrive as given.
    TBytes out = {std::uint8_t(length >> 24), std::uint8_t(length >> 16), std::uint8_t(length >> 8), std::uint8_t(length),
                  std::uint8_t(version), std::uint8_t(type),
                  std::uint8_t(sequence >> 24), std::uint8_t(sequence >> 16), std::uint8_t(sequence >> 8), std::uint8_t(sequence)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}
// For cases about type or payload: the version is the current one and the number is 0, which a new
// reader expects first, so neither can be the cause of the refusal.
TBytes Raw(std::uint32_t type, const TBytes& payload) { return Raw(TogetherProtocolVersion, type, 0, payload); }

// The count written and the cards that follow are given apart so that they can disagree:
// Reveal(10, 9) announces ten cards but holds 2 + 9 + 32 = 43 bytes where 44 are due. The last 32
// bytes stand in the salt's place.
TBytes Reveal(std::uint32_t count, std::size_t cards, std::uint8_t card = 0)
{
    TBytes p = {std::uint8_t(count >> 8), std::uint8_t(count)};
    p.insert(p.end(), cards, card);
    p.insert(p.end(), 32, 0xAB);
    return p;
}

std::vector<TTogetherMessage> OneOfEach()
{
    std::vector<TTogetherMessage> all;
    // The reference points into the vector, and the next add may move its elements, so each
    // message has to be filled in before another is added.
    auto add = [&](TMessageType type) -> TTogetherMessage& { all.push_back({}); all.back().Type = type; return all.back(); };
    auto& hello = add(TMessageType::Hello);
    hello.Role = TTogetherRole::Receiver;
    hello.Plan = {ekEmotions, 1000, false};
    auto& commitment = add(TMessageType::Commitment);
    // The bytes run down from 255 and all differ, so one lost, doubled or out of place shows in
    // the comparison.
    for (std::size_t i = 0; i < commitment.Digest.size(); ++i)
        commitment.Digest[i] = static_cast<std::uint8_t>(255 - i);
    add(TMessageType::AtCard).Index = 999;
    auto& answer = add(TMessageType::Answer);
    // 258 is 0x0102: with its bytes swapped it would come back as 513, and without the high byte
    // as 2. A number below 256 would not show a lost high byte.
    answer.Index = 258;
    answer.Chosen = 11;
    // Recorded appears twice because its card is optional: here none is told, in the next one card
    // 7 is.
    add(TMessageType::Recorded).Index = 3;
    auto& told = add(TMessageType::Recorded);
    told.Index = 4;
    told.Card = 7;
    auto& reveal = add(TMessageType::Reveal);
    reveal.Cards = {0, 11, 5, 3, 2, 1};
    reveal.Salt.fill(0x5A);
    auto& end = add(TMessageType::End);
    end.Hits = 300;
    end.Count = 1000;
    end.Verified = true;
    add(TMessageType::BrokenOff).Reason = TBreakReason::Timeout;
    add(TMessageType::Pause);
    add(TMessageType::Resume);
    return all;
}

} // namespace

TEST(TogetherFrames, EveryMessageSurvivesTheTripWholeOrByteByByte)
{
    // One writer numbers the frames in the order they are made, so the stream has to be joined in
    // that same order for a reader to accept it.
    const auto messages = OneOfEach();
    TFrameWriter writer;
    TBytes stream;
    for (const auto& m : messages) {
        const TBytes frame = writer.Frame(m);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    for (const bool byteByByte : {false, true}) {
        SCOPED_TRACE(byteByByte ? "byte by byte" : "whole");
        TFrameReader reader;
        std::vector<TTogetherMessage> read;
        // Stops at whatever is not a message, a refusal as well as a wait for more; the check for
        // NeedMore at the end tells the two apart.
        auto drain = [&] {
            for (auto r = reader.Next(); r.Status == TFrameReader::TStatus::Message; r = reader.Next())
                read.push_back(r.Message);
        };
        if (byteByByte) {
            for (const std::uint8_t b : stream) {
                reader.Feed(std::span(&b, 1));
                drain();
            }
        } else {
            reader.Feed(stream);
            drain();
        }
        EXPECT_EQ(read, messages);
        EXPECT_EQ(reader.Next().Status, TFrameReader::TStatus::NeedMore);
    }
}

TEST(TogetherFrames, MalformedFramesAreRefusedWithTheirReason)
{
    using R = TFrameRefusal;
    // Just the four length bytes with nothing behind them, so a reader that waited for the body
    // would answer NeedMore and fail the case.
    const auto len = [](std::uint32_t n) { return TBytes{std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)}; };
    // Each case breaks one rule and keeps the others, so one reason fits. Payload numbers are two
    // bytes, high byte first: in the hello {0, 0, 0x03, 0xE9, 1} come role, exercise, the count
    // 0x03E9 = 1001, and feedback. Recorded holds index, flag and card, and the card byte must be
    // 0 when the flag is 0.
    const struct {
        const char* What;
        TBytes Bytes;
        R Refusal;
    } cases[] = {
        // Refused on the length alone, without waiting for the frame.
        {"one byte over the largest", len(FrameMaxBytes + 1), R::Oversized},
        {"a length of four gigabytes", len(0xFFFFFFFF), R::Oversized},
        {"no room for a header", TBytes{0, 0, 0, 5, 1, 1, 0, 0, 0}, R::Truncated},
        {"an empty frame", len(0), R::Truncated},
        {"version 2", Raw(2, 9, 0, {}), R::WrongVersion},
        {"version 0", Raw(0, 9, 0, {}), R::WrongVersion},
        {"type 0", Raw(0, {}), R::UnknownType},
        {"type 11", Raw(11, {}), R::UnknownType},
        {"type 255", Raw(255, {}), R::UnknownType},
        {"the first frame numbered 1", Raw(1, 9, 1, {}), R::OutOfOrder},
        {"the first frame numbered last", Raw(1, 9, 0xFFFFFFFF, {}), R::OutOfOrder},
        {"a hello a byte short", Raw(1, {0, 0, 0, 25}), R::BadSize},
        {"a hello a byte long", Raw(1, {0, 0, 0, 25, 1, 0}), R::BadSize},
        {"a commitment a byte short", Raw(2, TBytes(31, 1)), R::BadSize},
        {"a pause with a payload", Raw(9, {0}), R::BadSize},
        {"a reveal without its count", Raw(6, {0}), R::BadSize},
        {"a reveal a card short", Raw(6, Reveal(10, 9)), R::BadSize},
        {"a reveal a card long", Raw(6, Reveal(10, 11)), R::BadSize},
        {"a hello of a third role", Raw(1, {2, 0, 0, 25, 1}), R::BadValue},
        {"a hello of a seventh exercise", Raw(1, {0, 6, 0, 25, 1}), R::BadValue},
        {"a hello of four cards", Raw(1, {0, 0, 0, 4, 1}), R::BadValue},
        {"a hello of 1001 cards", Raw(1, {0, 0, 0x03, 0xE9, 1}), R::BadValue},
        {"a hello with feedback 2", Raw(1, {0, 0, 0, 25, 2}), R::BadValue},
        {"an answer to card 1000", Raw(4, {0x03, 0xE8, 0}), R::BadValue},
        {"an answer of option 12", Raw(4, {0, 0, 12}), R::BadValue},
        {"at card 1000", Raw(3, {0x03, 0xE8}), R::BadValue},
        {"recorded without a card but naming one", Raw(5, {0, 0, 0, 3}), R::BadValue},
        {"recorded with a flag of 2", Raw(5, {0, 0, 2, 3}), R::BadValue},
        {"recorded with card 12", Raw(5, {0, 0, 1, 12}), R::BadValue},
        {"a reveal of four cards", Raw(6, Reveal(4, 4)), R::BadValue},
        {"a reveal with card 12", Raw(6, Reveal(10, 10, 12)), R::BadValue},
        {"an end with more hits than cards", Raw(7, {0, 26, 0, 25, 1}), R::BadValue},
        {"an end verified 2", Raw(7, {0, 1, 0, 25, 2}), R::BadValue},
        {"a fourth reason to break off", Raw(8, {3}), R::BadValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A refusal stays with its reader, so every case needs a new one.
        TFrameReader reader;
        reader.Feed(c.Bytes);
        const auto r = reader.Next();
        EXPECT_EQ(r.Status, TFrameReader::TStatus::Refused);
        EXPECT_EQ(r.Refusal, c.Refusal) << RefusalWords(r.Refusal);
        EXPECT_FALSE(RefusalWords(r.Refusal).empty());
    }
}

TEST(TogetherFrames, ReplayedAndSkippedFramesAreRefusedAndNothingAfterIsRead)
{
    TTogetherMessage pause;
    pause.Type = TMessageType::Pause;
    TFrameWriter writer;
    // The same message three times, yet three different frames: they carry the numbers 0, 1 and 2.
    const TBytes first = writer.Frame(pause), second = writer.Frame(pause), third = writer.Frame(pause);
    // In every row the last frame is the one to be refused. After first, second and third the
    // reader expects number 3, so the second's 1 lies behind it and is a replay; after the first
    // alone it expects 1, so the third's 2 lies ahead and is out of order.
    const struct {
        const char* What;
        std::vector<TBytes> Frames;
        TFrameRefusal Refusal;
    } cases[] = {
        {"the first sent twice", {first, first}, TFrameRefusal::Replayed},
        {"the second sent again after the third", {first, second, third, second}, TFrameRefusal::Replayed},
        {"the second skipped", {first, third}, TFrameRefusal::OutOfOrder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TFrameReader reader;
        // All frames are fed before the first read, so the good ones must still come out although
        // a bad one already waits behind them.
        for (const auto& f : c.Frames)
            reader.Feed(f);
        std::size_t read = 0;
        auto r = reader.Next();
        for (; r.Status == TFrameReader::TStatus::Message; r = reader.Next())
            ++read;
        EXPECT_EQ(read, c.Frames.size() - 1);
        EXPECT_EQ(r.Refusal, c.Refusal);
        // A refused stream stays refused, whatever comes after.
        TFrameWriter fresh;
        // This frame is well formed and numbered 0. After the skipped frame it would count as a
        // replay if it were judged by itself, so OutOfOrder coming back shows that the first
        // refusal was kept.
        reader.Feed(fresh.Frame(pause));
        EXPECT_EQ(reader.Next().Refusal, c.Refusal);
    }
}

TEST(TogetherFrames, APartFrameWaitsForTheRest)
{
    TTogetherMessage reveal;
    reveal.Type = TMessageType::Reveal;
    // The longest reveal: 2 + 1000 + 32 bytes of payload and 6 of header make 1040, the number
    // held against FrameMaxBytes; the length bytes are taken off below because the limit does not
    // count them.
    reveal.Cards.assign(TestMaxLength, 11);
    TFrameWriter writer;
    const TBytes frame = writer.Frame(reveal);
    ASSERT_LE(frame.size() - FrameLengthBytes, FrameMaxBytes);   // the largest message fits
    TFrameReader reader;
    reader.Feed(std::span(frame).first(frame.size() - 1));
    EXPECT_EQ(reader.Next().Status, TFrameReader::TStatus::NeedMore);
    // Asked again on purpose: a read that finds too little must leave the waiting bytes as they
    // are, or the last byte could not complete the frame.
    EXPECT_EQ(reader.Next().Status, TFrameReader::TStatus::NeedMore);
    reader.Feed(std::span(frame).last(1));
    const auto r = reader.Next();
    ASSERT_EQ(r.Status, TFrameReader::TStatus::Message);
    EXPECT_EQ(r.Message, reveal);
}

// Random bytes and valid streams mutated: whatever the reader makes of them
// is either messages whose frames are exactly the bytes they came from, then
// NeedMore or a refusal with a reason; and it never reads more messages than
// the bytes could hold.
TEST(TogetherFrames, AnyBytesGiveExactMessagesThenWaitingOrARefusal)
{
    // A fixed seed repeats the same rounds with the same standard library, so the round number in
    // a failure is enough to find its bytes again.
    std::mt19937 random(43);
    const auto messages = OneOfEach();
    TBytes valid;
    {
        TFrameWriter writer;
        for (const auto& m : messages) {
            const TBytes f = writer.Frame(m);
            valid.insert(valid.end(), f.begin(), f.end());
        }
    }
    // Gives 0 to n - 1. n must not be 0, since n - 1 would wrap round to the largest size.
    auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    int refused = 0, messagesRead = 0;
    // The remainder by 4 picks the kind of input: 0 is up to 63 random bytes, 1 the valid stream
    // with bytes overwritten, 2 the same then cut short, 3 the same with one byte put in, which
    // shifts all that follows.
    for (int round = 0; round < 4000; ++round) {
        TBytes bytes;
        if (round % 4 == 0) {
            bytes.resize(below(64));
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(below(256));
        } else {
            bytes = valid;
            // One to four writes, which may hit the same place twice or put back the value that
            // was there, so some of these streams can stay valid.
            for (std::size_t flips = 1 + below(4); flips > 0; --flips)
                bytes[below(bytes.size())] = static_cast<std::uint8_t>(below(256));
            if (round % 4 == 2)
                bytes.resize(below(bytes.size()));
            if (round % 4 == 3)
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size())), static_cast<std::uint8_t>(below(256)));
        }
        TFrameReader reader;
        // Fed in two pieces, as a socket may give them.
        const std::size_t cut = bytes.empty() ? 0 : below(bytes.size());
        reader.Feed(std::span(bytes).first(cut));
        // Numbers its frames from 0 just as the reader expects them, so framing the read messages
        // again must give back the very bytes they came from.
        TFrameWriter again;
        TBytes remade;
        auto r = reader.Next();
        bool fedRest = false;
        for (std::size_t reads = 0;; r = reader.Next()) {
            // A frame takes at least 4 + 6 bytes, so 63 bytes hold at most six messages; the extra
            // 3 leaves room for the wait between the pieces and the final answer. It also ends a
            // reader that would give messages without end.
            ASSERT_LE(++reads, bytes.size() / (FrameLengthBytes + FrameHeaderBytes) + 3) << "round " << round;
            if (r.Status == TFrameReader::TStatus::Message) {
                const TBytes f = again.Frame(r.Message);
                remade.insert(remade.end(), f.begin(), f.end());
                ++messagesRead;
                continue;
            }
            // The first NeedMore may only mean that the second piece is still to come; once that
            // is fed, another one is the final answer. A refusal in the first piece ends the loop
            // without feeding the rest.
            if (r.Status == TFrameReader::TStatus::NeedMore && !fedRest) {
                reader.Feed(std::span(bytes).subspan(cut));
                fedRest = true;
                continue;
            }
            break;
        }
        // Must come before the comparison, which takes its length from remade alone and would run
        // past the end of a shorter bytes.
        ASSERT_LE(remade.size(), bytes.size()) << "round " << round;
        ASSERT_TRUE(std::equal(remade.begin(), remade.end(), bytes.begin())) << "round " << round;
        if (r.Status == TFrameReader::TStatus::Refused) {
            ++refused;
            EXPECT_NE(r.Refusal, TFrameRefusal::None);
        } else {
            EXPECT_EQ(r.Status, TFrameReader::TStatus::NeedMore);
        }
    }
    // The rounds reached both sides of the reader.
    EXPECT_GT(refused, 1000);
    EXPECT_GT(messagesRead, 1000);
}
