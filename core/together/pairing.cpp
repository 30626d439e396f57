/*
 * Turns a short code known to both players into one key per direction, then carries frames sealed
 * under those keys. Received cuts the byte stream into messages and hands each to Handle, which
 * replies, has Keys derive the subkeys and moves the state to Paired or Refused. The sender is
 * paired once the receiver's confirmation checks out, the receiver one message later. What follows
 * the last pairing message stays buffered for TakeRest and belongs to a TOpener. A TSealedPipe on
 * one side's SendKey pairs with a TOpener on the other's ReceiveKey; both advance a stream state,
 * so frames must be opened in the order they were sealed.
 */
#include "core/together/pairing.h"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>

#include <botan/bigint.h>
#include <botan/srp6.h>
#include <botan/system_rng.h>
#include <sodium.h>

namespace velarin {

namespace {

const std::string Group = "modp/srp/2048";
const std::string Hash = "SHA-256";
// Goes into both the SRP verifier and the master key's hash, so two sides that differ here fail at
// the confirmations as if the code were wrong.
const std::string Identity = "velarin together";
// The group's width, 2048 / 8 = 256. Public values are padded to it, which gives each message type
// one exact size for Handle to check.
constexpr std::size_t GroupBytes = 256;
constexpr std::size_t SaltBytes = 16;
constexpr char KdfContext[crypto_kdf_CONTEXTBYTES + 1] = "vlrnpair";
// Subkeys of the shared key, by number.
enum : std::uint64_t { ConfirmReceiver = 1, ConfirmSender = 2, StreamToReceiver = 3, StreamToSender = 4 };

enum : std::uint8_t { Offer = 1, Answer = 2, Confirm = 3, Refusal = 4 };
// The longest pairing message is the answer: 1 + 256 + 32 = 289 bytes. The offer takes 1 + 16 +
// 256 = 273.
constexpr std::size_t PairingMaxBytes = 1 + GroupBytes + sizeof(TChannelKey);
// The longest ciphertext TOpener accepts. TSealedPipe does not check its input against this, so a
// longer frame is refused only at the other end.
constexpr std::size_t SealedMaxBytes = FrameLengthBytes + FrameMaxBytes + crypto_secretstream_xchacha20poly1305_ABYTES;

void StartSodium()
{
    // A repeated call returns 1, not an error, so every entry point that needs libsodium may call
    // this.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
}

std::vector<std::uint8_t> Encode(const Botan::BigInt& n)
{
    // Pads with leading zeros, so a value that happens to be short still fills all 256 bytes.
    const auto bytes = Botan::BigInt::encode_1363(n, GroupBytes);
    return {bytes.begin(), bytes.end()};
}

} // namespace

std::string DrawPairingCode()
{
    StartSodium();
    char code[7];
    // The draw is uniform over 0 to 999999 without modulo bias, and the padding keeps leading
    // zeros: 42 becomes "000042". Seven chars hold the six digits and the terminator.
    std::snprintf(code, sizeof code, "%06u", randombytes_uniform(1000000));
    return code;
}

// Server holds the sender's secret state between step1 in Start and step2 in Handle, so both must
// run on the same object. The receiver uses only Random.
struct TPairing::TExchange {
    Botan::System_RNG Random;
    Botan::SRP6_Server_Session Server;
};

TPairing::TPairing(TTogetherRole role, TBytePipe& pipe, std::string code)
    : FRole(role), FPipe(pipe), FCode(std::move(code)), FExchange(std::make_unique<TExchange>())
{
    StartSodium();
}

TPairing::~TPairing() = default;

void TPairing::Start()
{
    if (FRole != TTogetherRole::Sender || FState != TState::Pairing)
        return;
    std::vector<std::uint8_t> salt(SaltBytes);
    randombytes_buf(salt.data(), salt.size());
    const Botan::BigInt verifier = Botan::generate_srp6_verifier(Identity, FCode, salt, Group, Hash);
    const Botan::BigInt b = FExchange->Server.step1(verifier, Group, Hash, FExchange->Random);
    std::vector<std::uint8_t> offer{Offer};
    offer.insert(offer.end(), salt.begin(), salt.end());
    const auto encoded = Encode(b);
    offer.insert(offer.end(), encoded.begin(), encoded.end());
    Send(offer);
    FSpoken = true;
}

void TPairing::Received(std::span<const std::uint8_t> bytes)
{
    if (FState == TState::Refused)
        return;
    // This also runs once paired: the loop below then stays idle and the bytes just wait for
    // TakeRest.
    FBuffer.insert(FBuffer.end(), bytes.begin(), bytes.end());
    while (FState == TState::Pairing && FBuffer.size() >= 2) {
        // High byte first: 0x01 0x21 is 289, the largest length let through. Length 0 is refused
        // because Handle reads the type byte unasked.
        const std::size_t length = std::size_t{FBuffer[0]} << 8 | FBuffer[1];
        if (length == 0 || length > PairingMaxBytes)
            return Refuse(TFault::Malformed, true);
        if (FBuffer.size() < 2 + length)
            return;
        // The message is copied out and removed before it is handled, since Refuse clears FBuffer
        // and TakeRest must return only what follows this message.
        const std::vector<std::uint8_t> message(FBuffer.begin() + 2, FBuffer.begin() + 2 + static_cast<std::ptrdiff_t>(length));
        FBuffer.erase(FBuffer.begin(), FBuffer.begin() + 2 + static_cast<std::ptrdiff_t>(length));
        try {
            Handle(message);
        } catch (const std::exception&) {
            // Botan refuses a public value that would fix the key (zero modulo the group).
            Refuse(TFault::Malformed, true);
        }
    }
}

std::vector<std::uint8_t> TPairing::TakeRest()
{
    if (FState != TState::Paired)
        return {};
    return std::exchange(FBuffer, {});
}

// Each branch requires the right role, the right moment (FSpoken), the type and the exact size;
// whatever matches none of them ends as Malformed.
void TPairing::Handle(std::span<const std::uint8_t> m)
{
    const bool sender = FRole == TTogetherRole::Sender;
    constexpr std::size_t confirmBytes = sizeof(TChannelKey);
    // A refusal is not answered with another one. It carries no reason, so it counts as WrongCode
    // whatever the partner's own fault was.
    if (m[0] == Refusal && m.size() == 1)
        return Refuse(TFault::WrongCode, false);
    if (!sender && !FSpoken && m[0] == Offer && m.size() == 1 + SaltBytes + GroupBytes) {
        const std::vector<std::uint8_t> salt(m.begin() + 1, m.begin() + 1 + SaltBytes);
        const Botan::BigInt b(m.data() + 1 + SaltBytes, GroupBytes);
        const auto [a, key] = Botan::srp6_client_agree(Identity, FCode, Group, Hash, salt, b, FExchange->Random);
        // Must come before the answer is built, because it fills FOwnConfirm.
        Keys(key.bits_of());
        std::vector<std::uint8_t> answer{Answer};
        const auto encoded = Encode(a);
        answer.insert(answer.end(), encoded.begin(), encoded.end());
        answer.insert(answer.end(), FOwnConfirm.begin(), FOwnConfirm.end());
        Send(answer);
        FSpoken = true;
        return;
    }
    if (sender && FSpoken && m[0] == Answer && m.size() == 1 + GroupBytes + confirmBytes) {
        Keys(FExchange->Server.step2(Botan::BigInt(m.data() + 1, GroupBytes)).bits_of());
        // With different codes the two sides reach different shared keys, and this is where it
        // first shows. The sender refuses before it has sent any confirmation of its own.
        if (sodium_memcmp(m.data() + 1 + GroupBytes, FPartnerConfirm.data(), confirmBytes) != 0)
            return Refuse(TFault::WrongCode, true);
        std::vector<std::uint8_t> confirm{Confirm};
        confirm.insert(confirm.end(), FOwnConfirm.begin(), FOwnConfirm.end());
        Send(confirm);
        FState = TState::Paired;
        return;
    }
    if (!sender && FSpoken && m[0] == Confirm && m.size() == 1 + confirmBytes) {
        if (sodium_memcmp(m.data() + 1, FPartnerConfirm.data(), confirmBytes) != 0)
            return Refuse(TFault::WrongCode, true);
        FState = TState::Paired;
        return;
    }
    Refuse(TFault::Malformed, true);
}

void TPairing::Send(std::span<const std::uint8_t> message)
{
    const std::uint8_t length[] = {static_cast<std::uint8_t>(message.size() >> 8), static_cast<std::uint8_t>(message.size())};
    std::vector<std::uint8_t> out(length, length + 2);
    out.insert(out.end(), message.begin(), message.end());
    FPipe.Send(out);
}

// Both sides must hash the same bytes in the same order, Identity and then the shared element, to
// arrive at the same master key.
void TPairing::Keys(std::span<const std::uint8_t> shared)
{
    // Botan gives the shared group element itself; its hash is the master key.
    std::array<std::uint8_t, crypto_kdf_KEYBYTES> master;
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, master.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(Identity.data()), Identity.size());
    crypto_generichash_update(&state, shared.data(), shared.size());
    crypto_generichash_final(&state, master.data(), master.size());
    const bool sender = FRole == TTogetherRole::Sender;
    auto derive = [&](TChannelKey& to, std::uint64_t id) { crypto_kdf_derive_from_key(to.data(), to.size(), id, KdfContext, master.data()); };
    // The roles are crossed so that the ends meet: the sender's FSendKey and the receiver's
    // FReceiveKey are both subkey 3. The confirmations use separate numbers, so a side cannot pass
    // by echoing the one it was sent.
    derive(FSendKey, sender ? StreamToReceiver : StreamToSender);
    derive(FReceiveKey, sender ? StreamToSender : StreamToReceiver);
    derive(FOwnConfirm, sender ? ConfirmSender : ConfirmReceiver);
    derive(FPartnerConfirm, sender ? ConfirmReceiver : ConfirmSender);
    // All four subkeys can be derived again from the master key, so it does not outlive this call.
    sodium_memzero(master.data(), master.size());
}

// `tell` is false only when the partner's own refusal is being handled. Afterwards SendKey and
// ReceiveKey return zeros, so callers must look at State first.
void TPairing::Refuse(TFault fault, bool tell)
{
    if (tell)
        Send(std::array<std::uint8_t, 1>{Refusal});
    FState = TState::Refused;
    FFault = fault;
    FBuffer.clear();
    sodium_memzero(FSendKey.data(), FSendKey.size());
    sodium_memzero(FReceiveKey.data(), FReceiveKey.size());
}

} // namespace velarin

namespace velarin {

struct TSealedPipe::TStream {
    crypto_secretstream_xchacha20poly1305_state State;
};

TSealedPipe::TSealedPipe(TBytePipe& out, const TChannelKey& key) : FOut(out), FStream(std::make_unique<TStream>())
{
    StartSodium();
    std::array<std::uint8_t, crypto_secretstream_xchacha20poly1305_HEADERBYTES> header;
    crypto_secretstream_xchacha20poly1305_init_push(&FStream->State, header.data(), key.data());
    // Construction already writes to the pipe, so it has to wait until the pairing's own messages
    // are out. A second TSealedPipe on the same connection would send a second header, which the
    // partner's TOpener would read as a frame.
    FOut.Send(header);
}

TSealedPipe::~TSealedPipe() = default;

void TSealedPipe::Send(std::span<const std::uint8_t> bytes)
{
    // The ciphertext is 17 bytes longer than the input: a 10-byte frame gives 27, written as 00 00
    // 00 1b, and 31 bytes go out.
    const std::size_t sealed = bytes.size() + crypto_secretstream_xchacha20poly1305_ABYTES;
    std::vector<std::uint8_t> out(FrameLengthBytes + sealed);
    for (std::size_t i = 0; i < FrameLengthBytes; ++i)
        out[i] = static_cast<std::uint8_t>(sealed >> (8 * (FrameLengthBytes - 1 - i)));
    crypto_secretstream_xchacha20poly1305_push(&FStream->State, out.data() + FrameLengthBytes, nullptr, bytes.data(), bytes.size(),
                                               nullptr, 0, 0);
    FOut.Send(out);
}

struct TOpener::TStream {
    crypto_secretstream_xchacha20poly1305_state State;
};

TOpener::TOpener(const TChannelKey& key) : FKey(key)
{
    StartSodium();
}

// The key is needed only until the header arrives, but it is held, and wiped, with the opener.
TOpener::~TOpener()
{
    sodium_memzero(FKey.data(), FKey.size());
}

void TOpener::Feed(std::span<const std::uint8_t> bytes)
{
    if (!FRefused)
        FBuffer.insert(FBuffer.end(), bytes.begin(), bytes.end());
}

TOpener::TResult TOpener::Next()
{
    auto refuse = [this] {
        FRefused = true;
        FBuffer.clear();
        return TResult{TStatus::Refused, {}};
    };
    if (FRefused)
        return refuse();
    // The stream begins with its header, which has no length prefix; FStream being set marks it as
    // read.
    if (!FStream) {
        if (FBuffer.size() < crypto_secretstream_xchacha20poly1305_HEADERBYTES)
            return {};
        FStream = std::make_unique<TStream>();
        if (crypto_secretstream_xchacha20poly1305_init_pull(&FStream->State, FBuffer.data(), FKey.data()) != 0)
            return refuse();
        FBuffer.erase(FBuffer.begin(), FBuffer.begin() + crypto_secretstream_xchacha20poly1305_HEADERBYTES);
    }
    if (FBuffer.size() < FrameLengthBytes)
        return {};
    std::size_t sealed = 0;
    for (std::size_t i = 0; i < FrameLengthBytes; ++i)
        sealed = sealed << 8 | FBuffer[i];
    // The lower bound keeps the subtraction below from wrapping round. Checking before waiting for
    // the body refuses an oversized length at once; exactly 17 is allowed and opens to an empty
    // frame.
    if (sealed < crypto_secretstream_xchacha20poly1305_ABYTES || sealed > SealedMaxBytes)
        return refuse();
    if (FBuffer.size() < FrameLengthBytes + sealed)
        return {};
    TResult result{TStatus::Opened, std::vector<std::uint8_t>(sealed - crypto_secretstream_xchacha20poly1305_ABYTES)};
    // Refused unless sealed by the partner's stream in exactly this place.
    if (crypto_secretstream_xchacha20poly1305_pull(&FStream->State, result.Bytes.data(), nullptr, nullptr,
                                                   FBuffer.data() + FrameLengthBytes, sealed, nullptr, 0) != 0)
        return refuse();
    FBuffer.erase(FBuffer.begin(), FBuffer.begin() + static_cast<std::ptrdiff_t>(FrameLengthBytes + sealed));
    return result;
}

} // namespace velarin
