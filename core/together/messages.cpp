/*
 * Turns together messages into binary frames and back. A frame is a four-byte length, then
 * version, type, four-byte sequence number and payload, with numbers high byte first; the length
 * does not count itself. TFrameWriter numbers the frames it makes, and TFrameReader collects bytes
 * through Feed and hands out one message for each successful Next. The first refusal is final: the
 * reader drops its buffer and repeats that refusal from then on.
 */
#include "core/together/messages.h"

#include <algorithm>
#include <cstring>

namespace velarin {

namespace {

// A message is decoded without knowing the plan, so options are held only to the largest count
// among all kinds. CheckReveal applies the limit of the plan's own kind to the revealed cards.
constexpr std::int32_t MostOptions = std::max_element(Kinds.begin(), Kinds.end(), [](const TKindInfo& a, const TKindInfo& b) {
    return a.Options < b.Options;
})->Options;

struct TWriter {
    std::vector<std::uint8_t>& Out;
    // Keeps the low eight bits only, which U16 and U32 rely on: 0x0102 goes out as 1, 2.
    void U8(std::uint32_t v) { Out.push_back(static_cast<std::uint8_t>(v)); }
    void U16(std::uint32_t v) { U8(v >> 8); U8(v); }
    void U32(std::uint32_t v) { U16(v >> 16); U16(v); }
    void Bytes(std::span<const std::uint8_t> b) { Out.insert(Out.end(), b.begin(), b.end()); }
};

// Reads a payload whose size the caller has checked already.
struct TReader {
    // There is no end pointer, so a read past the payload would go unnoticed; Next compares the
    // size with PayloadSize before ReadPayload runs.
    const std::uint8_t* At;
    std::uint32_t U8() { return *At++; }
    // The high byte is read in a statement of its own because the operands of | have no fixed
    // order of evaluation.
    std::uint32_t U16() { const std::uint32_t high = U8(); return high << 8 | U8(); }
    std::uint32_t U32() { const std::uint32_t high = U16(); return high << 16 | U16(); }
    template <std::size_t N> void Bytes(std::array<std::uint8_t, N>& to) { std::memcpy(to.data(), At, N); At += N; }
};

// The fields written here, their widths and their order must match ReadPayload and PayloadSize; a
// change to one needs the same change in the other two.
void WritePayload(TWriter& w, const TTogetherMessage& m)
{
    switch (m.Type) {
    case TMessageType::Hello:
        w.U8(static_cast<std::uint32_t>(m.Role));
        w.U8(static_cast<std::uint32_t>(m.Plan.Kind));
        w.U16(static_cast<std::uint32_t>(m.Plan.Length));
        w.U8(m.Plan.Feedback ? 1 : 0);
        break;
    case TMessageType::Commitment: w.Bytes(m.Digest); break;
    case TMessageType::AtCard: w.U16(static_cast<std::uint32_t>(m.Index)); break;
    case TMessageType::Answer:
        w.U16(static_cast<std::uint32_t>(m.Index));
        w.U8(static_cast<std::uint32_t>(m.Chosen));
        break;
    case TMessageType::Recorded:
        w.U16(static_cast<std::uint32_t>(m.Index));
        w.U8(m.Card ? 1 : 0);
        // A missing card is still written, as 0, so that the payload keeps its fixed size of four
        // bytes.
        w.U8(m.Card ? static_cast<std::uint32_t>(*m.Card) : 0);
        break;
    case TMessageType::Reveal:
        w.U16(static_cast<std::uint32_t>(m.Cards.size()));
        w.Bytes(m.Cards);
        w.Bytes(m.Salt);
        break;
    case TMessageType::End:
        w.U16(static_cast<std::uint32_t>(m.Hits));
        w.U16(static_cast<std::uint32_t>(m.Count));
        w.U8(m.Verified ? 1 : 0);
        break;
    case TMessageType::BrokenOff: w.U8(static_cast<std::uint32_t>(m.Reason)); break;
    case TMessageType::Pause:
    case TMessageType::Resume: break;
    }
}

// The payload's size for its type; for a reveal, the size its count field gives.
std::optional<std::size_t> PayloadSize(TMessageType type, std::span<const std::uint8_t> payload)
{
    switch (type) {
    case TMessageType::Hello: return 5;
    case TMessageType::Commitment: return 32;
    case TMessageType::AtCard: return 2;
    case TMessageType::Answer: return 3;
    case TMessageType::Recorded: return 4;
    case TMessageType::Reveal:
        // Both count bytes must be present before they are read below.
        if (payload.size() < 2)
            return std::nullopt;
        // Count bytes 0, 25 give 2 + 25 plus the size of the salt.
        return 2 + (std::size_t{payload[0]} << 8 | payload[1]) + std::tuple_size_v<TSalt>;
    case TMessageType::End: return 5;
    case TMessageType::BrokenOff: return 1;
    case TMessageType::Pause:
    case TMessageType::Resume: return 0;
    }
    return std::nullopt;
}

// Indexes start at 0, so TestMaxLength itself is out of range here, whereas Length accepts it.
bool Index(std::uint32_t v) { return v < static_cast<std::uint32_t>(TestMaxLength); }
bool Option(std::uint32_t v) { return v < static_cast<std::uint32_t>(MostOptions); }
bool Length(std::uint32_t v) { return v >= static_cast<std::uint32_t>(TestMinLength) && v <= static_cast<std::uint32_t>(TestMaxLength); }

// Fills m from a payload of the right size; false when a field is out of range.
bool ReadPayload(TReader r, TTogetherMessage& m)
{
    switch (m.Type) {
    case TMessageType::Hello: {
        // The declarators are evaluated from left to right, so the reads follow the order on the
        // wire.
        const std::uint32_t role = r.U8(), kind = r.U8(), length = r.U16(), feedback = r.U8();
        if (role > 1 || kind >= static_cast<std::uint32_t>(ExerciseKindCount) || !Length(length) || feedback > 1)
            return false;
        m.Role = static_cast<TTogetherRole>(role);
        m.Plan = {static_cast<TExerciseKind>(kind), static_cast<std::int32_t>(length), feedback == 1};
        return true;
    }
    case TMessageType::Commitment: r.Bytes(m.Digest); return true;
    case TMessageType::AtCard: m.Index = static_cast<std::int32_t>(r.U16()); return Index(static_cast<std::uint32_t>(m.Index));
    case TMessageType::Answer: {
        const std::uint32_t index = r.U16(), chosen = r.U8();
        m.Index = static_cast<std::int32_t>(index);
        m.Chosen = static_cast<std::int32_t>(chosen);
        return Index(index) && Option(chosen);
    }
    case TMessageType::Recorded: {
        const std::uint32_t index = r.U16(), has = r.U8(), card = r.U8();
        m.Index = static_cast<std::int32_t>(index);
        if (has == 1)
            m.Card = static_cast<std::int32_t>(card);
        // Flag 1 needs a card in range, flag 0 needs a card byte of 0, and any other flag is
        // refused. Each meaning thus has a single encoding.
        return Index(index) && (has == 1 ? Option(card) : has == 0 && card == 0);
    }
    case TMessageType::Reveal: {
        const std::uint32_t count = r.U16();
        // The count cannot run past the payload, because PayloadSize worked out the expected size
        // from the same two bytes.
        m.Cards.assign(r.At, r.At + count);
        r.At += count;
        r.Bytes(m.Salt);
        return Length(count) && std::all_of(m.Cards.begin(), m.Cards.end(), [](std::uint8_t c) { return Option(c); });
    }
    case TMessageType::End: {
        const std::uint32_t hits = r.U16(), count = r.U16(), verified = r.U8();
        m.Hits = static_cast<std::int32_t>(hits);
        m.Count = static_cast<std::int32_t>(count);
        m.Verified = verified == 1;
        return Length(count) && hits <= count && verified <= 1;
    }
    case TMessageType::BrokenOff: {
        const std::uint32_t reason = r.U8();
        // Stored before it is judged; when this function returns false, Next discards the partly
        // filled message.
        m.Reason = static_cast<TBreakReason>(reason);
        return reason <= BreakReasonLast;
    }
    case TMessageType::Pause:
    case TMessageType::Resume: return true;
    }
    return false;
}

} // namespace

std::string_view RefusalWords(TFrameRefusal refusal)
{
    switch (refusal) {
    case TFrameRefusal::None: return "no refusal";
    case TFrameRefusal::Oversized: return "a message larger than any the partner may send";
    case TFrameRefusal::Truncated: return "a message too short to have a header";
    case TFrameRefusal::WrongVersion: return "a message of another protocol version";
    case TFrameRefusal::UnknownType: return "a message of an unknown type";
    case TFrameRefusal::Replayed: return "a message sent again (an old sequence number)";
    case TFrameRefusal::OutOfOrder: return "a message out of order (a sequence number skipped)";
    case TFrameRefusal::BadSize: return "a message whose size does not fit its type";
    case TFrameRefusal::BadValue: return "a message with a value out of range";
    }
    return "an unknown refusal";
}

bool TTogetherMessage::operator==(const TTogetherMessage& o) const
{
    // Compares all fields, including those the type does not use, so two messages are equal only
    // if their unused fields match as well.
    return Type == o.Type && Role == o.Role && Plan.Kind == o.Plan.Kind && Plan.Length == o.Plan.Length &&
           Plan.Feedback == o.Plan.Feedback && Digest == o.Digest && Index == o.Index && Chosen == o.Chosen &&
           Card == o.Card && Cards == o.Cards && Salt == o.Salt && Hits == o.Hits && Count == o.Count &&
           Verified == o.Verified && Reason == o.Reason;
}

std::vector<std::uint8_t> TFrameWriter::Frame(const TTogetherMessage& message)
{
    std::vector<std::uint8_t> out;
    TWriter w{out};
    w.U32(0);   // the length, filled in below
    w.U8(TogetherProtocolVersion);
    w.U8(static_cast<std::uint32_t>(message.Type));
    // The number is used up as soon as the frame is made. Frames must therefore be sent in the
    // order they were built and none left out, or the reader refuses the next one.
    w.U32(FNext++);
    WritePayload(w, message);
    const auto length = static_cast<std::uint32_t>(out.size() - FrameLengthBytes);
    // A Hello has six header bytes and five of payload, so its length is 11, written as 0, 0, 0,
    // 11.
    for (std::size_t i = 0; i < FrameLengthBytes; ++i)
        out[i] = static_cast<std::uint8_t>(length >> (8 * (FrameLengthBytes - 1 - i)));
    return out;
}

void TFrameReader::Feed(std::span<const std::uint8_t> bytes)
{
    if (FRefusal != TFrameRefusal::None)
        return;
    // What was read already goes before the buffer grows.
    if (FStart > 0) {
        // This moves the unread bytes to the front, once per Feed rather than once per message.
        FBuffer.erase(FBuffer.begin(), FBuffer.begin() + static_cast<std::ptrdiff_t>(FStart));
        FStart = 0;
    }
    FBuffer.insert(FBuffer.end(), bytes.begin(), bytes.end());
}

TFrameReader::TResult TFrameReader::Refuse(TFrameRefusal refusal)
{
    // Remembered for good: after a refusal there is no attempt to find the start of another frame,
    // so Feed ignores further bytes.
    FRefusal = refusal;
    FBuffer.clear();
    FStart = 0;
    return {TStatus::Refused, {}, refusal};
}

TFrameReader::TResult TFrameReader::Next()
{
    if (FRefusal != TFrameRefusal::None)
        return {TStatus::Refused, {}, FRefusal};
    // A view into FBuffer, valid only until the buffer is changed by Feed or Refuse.
    const std::span<const std::uint8_t> have = std::span(FBuffer).subspan(FStart);
    if (have.size() < FrameLengthBytes)
        return {};
    const std::uint32_t length = TReader{have.data()}.U32();
    // Judged before the frame is waited for, so no length makes the reader hold more.
    if (length > FrameMaxBytes)
        return Refuse(TFrameRefusal::Oversized);
    // Also keeps the subtraction that gives the payload's size from wrapping below zero.
    if (length < FrameHeaderBytes)
        return Refuse(TFrameRefusal::Truncated);
    // Nothing has been consumed yet, so the next call starts again from the length once more bytes
    // are in.
    if (have.size() < FrameLengthBytes + length)
        return {};
    TReader r{have.data() + FrameLengthBytes};
    if (r.U8() != TogetherProtocolVersion)
        return Refuse(TFrameRefusal::WrongVersion);
    const std::uint32_t type = r.U8();
    // Relies on the types being numbered without gaps from Hello to Resume; a type added outside
    // that range is refused here.
    if (type < static_cast<std::uint32_t>(TMessageType::Hello) || type > static_cast<std::uint32_t>(TMessageType::Resume))
        return Refuse(TFrameRefusal::UnknownType);
    const std::uint32_t sequence = r.U32();
    // With 5 expected, 4 counts as replayed and 6 as out of order.
    if (sequence < FNext)
        return Refuse(TFrameRefusal::Replayed);
    if (sequence > FNext)
        return Refuse(TFrameRefusal::OutOfOrder);
    TResult result{TStatus::Message, {}, TFrameRefusal::None};
    result.Message.Type = static_cast<TMessageType>(type);
    const std::span<const std::uint8_t> payload = have.subspan(FrameLengthBytes + FrameHeaderBytes, length - FrameHeaderBytes);
    // An empty optional differs from any size, so a reveal too short to hold its count is refused
    // here as well.
    if (PayloadSize(result.Message.Type, payload) != payload.size())
        return Refuse(TFrameRefusal::BadSize);
    if (!ReadPayload(TReader{payload.data()}, result.Message))
        return Refuse(TFrameRefusal::BadValue);
    // Only an accepted message moves the expected number and the read position. Its bytes stay in
    // the buffer until the next Feed, so several frames that arrived together can be read one
    // after another.
    ++FNext;
    FStart += FrameLengthBytes + length;
    return result;
}

} // namespace velarin
