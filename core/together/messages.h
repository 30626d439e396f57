#pragma once
// The conversation of a together-test after pairing, as frames of bytes.
//
// A frame is a 4-byte big-endian length of what follows it (at most
// FrameMaxBytes), then the protocol version (1 byte), the message type
// (1 byte), the sender's sequence number (4 bytes, big-endian, counting
// from 0 with every frame it sends) and the type's payload, whose size is
// fixed by the type (the reveal's by its card count). Numbers are unsigned
// and big-endian. Anything else is refused: the reader names why and reads
// nothing more, since a stream that went wrong once cannot be trusted to
// find its way back.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/exercise/exercise.h"

namespace velarin {

inline constexpr std::uint8_t TogetherProtocolVersion = 1;
// Enough for the largest message (a reveal of TestMaxLength cards), with room.
inline constexpr std::uint32_t FrameMaxBytes = 2048;
inline constexpr std::size_t FrameLengthBytes = 4;
inline constexpr std::size_t FrameHeaderBytes = 1 + 1 + 4;   // version, type, sequence

using TDigest = std::array<std::uint8_t, 32>;
using TSalt = std::array<std::uint8_t, 32>;

enum class TTogetherRole : std::uint8_t { Sender = 0, Receiver = 1 };

enum class TMessageType : std::uint8_t {
    Hello = 1,       // Role, Plan: the sender's plan, the receiver's acceptance of it
    Commitment = 2,  // Digest of the cards and salt (commitment.h)
    AtCard = 3,      // Index: the receiver is looking at card Index
    Answer = 4,      // Index, Chosen
    Recorded = 5,    // Index; Card when the plan shows each card after its answer
    Reveal = 6,      // Cards, Salt
    End = 7,         // Hits, Count, Verified: the receiver's reckoning of the test
    BrokenOff = 8,   // Reason
    Pause = 9,
    Resume = 10,
};

enum class TBreakReason : std::uint8_t {
    User = 0,       // the player ended it
    Protocol = 1,   // the partner sent something refused
    Timeout = 2,    // the connection stayed lost
};
inline constexpr std::uint8_t BreakReasonLast = 2;

struct TTogetherMessage {
    TMessageType Type = TMessageType::Pause;
    TTogetherRole Role = TTogetherRole::Sender;
    TTestPlan Plan;
    TDigest Digest{};
    std::int32_t Index = 0;
    std::int32_t Chosen = 0;
    std::optional<std::int32_t> Card;
    std::vector<std::uint8_t> Cards;
    TSalt Salt{};
    std::int32_t Hits = 0, Count = 0;
    bool Verified = false;
    TBreakReason Reason = TBreakReason::User;

    bool operator==(const TTogetherMessage& other) const;
};

// Why a frame was refused; the words for each are RefusalWords.
enum class TFrameRefusal : std::uint8_t {
    None = 0,
    Oversized,     // the length is above FrameMaxBytes
    Truncated,     // the length is too short for a frame's header
    WrongVersion,  // another protocol version
    UnknownType,
    Replayed,      // a sequence number already seen
    OutOfOrder,    // a sequence number ahead of the next one
    BadSize,       // the payload's size is not its type's
    BadValue,      // a field out of its range
};
// Plain English words for a log; the windows give their own translated text.
std::string_view RefusalWords(TFrameRefusal refusal);

// Numbers each frame it makes, from 0.
class TFrameWriter {
public:
    // The message's frame. Fields out of range are a caller's fault: they are
    // written as they are and the other side refuses them.
    std::vector<std::uint8_t> Frame(const TTogetherMessage& message);
    std::uint32_t NextSequence() const { return FNext; }

private:
    std::uint32_t FNext = 0;
};

// Takes the partner's bytes as they come and hands out whole messages.
class TFrameReader {
public:
    enum class TStatus { NeedMore, Message, Refused };
    struct TResult {
        TStatus Status = TStatus::NeedMore;
        TTogetherMessage Message;
        TFrameRefusal Refusal = TFrameRefusal::None;
    };

    // Once refused, the bytes are dropped.
    void Feed(std::span<const std::uint8_t> bytes);
    // The next message, or NeedMore, or the refusal (again on every call after it).
    TResult Next();
    TFrameRefusal Refusal() const { return FRefusal; }

private:
    TResult Refuse(TFrameRefusal refusal);

    std::vector<std::uint8_t> FBuffer;
    std::size_t FStart = 0;   // bytes of FBuffer already read
    std::uint32_t FNext = 0;  // the sequence number expected
    TFrameRefusal FRefusal = TFrameRefusal::None;
};

} // namespace velarin
