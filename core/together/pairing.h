#pragma once
// Pairing the two copies from a six-digit code, and the sealed channel the
// pairing keys.
//
// The pairing is SRP-6a (Botan's, 2048-bit group, SHA-256): the sender
// draws the code and shows it, the receiver's player types it. The sender
// offers a salt and its public value, the receiver answers with its own and
// a confirmation, the sender confirms back; each side checks the other's
// confirmation (libsodium's constant-time compare), so a wrong code is
// refused on both sides after that one try, and someone in the middle who
// does not know the code gets one guess per pairing and learns nothing to
// guess further with. (mbedTLS's EC J-PAKE would have done as well, but
// Debian builds mbedTLS without it.)
//
// The shared key then gives a key per direction (libsodium's
// crypto_kdf), each for a crypto_secretstream_xchacha20poly1305 stream: a
// sealed frame that is altered, replayed, dropped or moved is refused.
//
// Pairing messages are a 2-byte big-endian length and a payload whose first
// byte is its type; sealed frames a 4-byte length and the ciphertext, after
// the stream's header.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/together/messages.h"
#include "core/together/session.h"

namespace velarin {

using TChannelKey = std::array<std::uint8_t, 32>;

// Six decimal digits, each code equally likely.
std::string DrawPairingCode();

class TPairing {
public:
    enum class TState { Pairing, Paired, Refused };
    enum class TFault {
        None,
        WrongCode,   // the confirmations differ: the code, or someone in the middle
        Malformed,   // a message that is no pairing message, or a value the exchange refuses
    };

    TPairing(TTogetherRole role, TBytePipe& pipe, std::string code);
    ~TPairing();
    TPairing(const TPairing&) = delete;
    TPairing& operator=(const TPairing&) = delete;

    // The sender's offer; the receiver waits for it.
    void Start();
    // The partner's bytes in any pieces. Once refused, nothing more is read:
    // another try is another pairing, with a new code.
    void Received(std::span<const std::uint8_t> bytes);

    TState State() const { return FState; }
    TFault Fault() const { return FFault; }
    // Once paired: this side's key for what it sends and for what it receives.
    const TChannelKey& SendKey() const { return FSendKey; }
    const TChannelKey& ReceiveKey() const { return FReceiveKey; }
    // Bytes that came after the pairing's last message: the sealed channel's.
    std::vector<std::uint8_t> TakeRest();

private:
    struct TExchange;
    void Handle(std::span<const std::uint8_t> message);
    void Send(std::span<const std::uint8_t> message);
    void Keys(std::span<const std::uint8_t> shared);
    void Refuse(TFault fault, bool tell);

    TTogetherRole FRole;
    TBytePipe& FPipe;
    std::string FCode;
    std::unique_ptr<TExchange> FExchange;
    std::vector<std::uint8_t> FBuffer;
    bool FSpoken = false;   // the sender's offer, the receiver's answer sent
    TState FState = TState::Pairing;
    TFault FFault = TFault::None;
    TChannelKey FSendKey{}, FReceiveKey{}, FOwnConfirm{}, FPartnerConfirm{};
};

// Seals every frame a session sends into the pipe below it.
class TSealedPipe final : public TBytePipe {
public:
    TSealedPipe(TBytePipe& out, const TChannelKey& key);
    ~TSealedPipe() override;
    // The stream's header goes out before the first frame.
    void Send(std::span<const std::uint8_t> bytes) override;

private:
    struct TStream;
    TBytePipe& FOut;
    std::unique_ptr<TStream> FStream;
};

// Opens what a partner's TSealedPipe sealed.
class TOpener {
public:
    explicit TOpener(const TChannelKey& key);
    ~TOpener();
    enum class TStatus { NeedMore, Opened, Refused };
    struct TResult {
        TStatus Status = TStatus::NeedMore;
        std::vector<std::uint8_t> Bytes;
    };
    void Feed(std::span<const std::uint8_t> bytes);
    // The next frame opened, NeedMore, or Refused (again on every call after it).
    TResult Next();

private:
    struct TStream;
    TChannelKey FKey;
    std::unique_ptr<TStream> FStream;   // from the header on
    bool FRefused = false;
    std::vector<std::uint8_t> FBuffer;
};

} // namespace velarin
