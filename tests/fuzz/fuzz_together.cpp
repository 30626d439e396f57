// Any bytes as the partner's side of a together-test. The first byte picks
// what hears them: the frame reader alone (every message it reads must be
// exactly the frame it came from), a receiver that answers whenever it may,
// or a sender of a fixed deck. Neither side may crash, hang, or write a
// frame its partner's reader would refuse, whatever it is sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/together/session.h"

using namespace velarin;

namespace {

struct TCollect final : TBytePipe {
    std::vector<std::uint8_t> Bytes;
    void Send(std::span<const std::uint8_t> bytes) override { Bytes.insert(Bytes.end(), bytes.begin(), bytes.end()); }
};

void WellFormed(const std::vector<std::uint8_t>& bytes)
{
    TFrameReader reader;
    reader.Feed(bytes);
    auto r = reader.Next();
    while (r.Status == TFrameReader::TStatus::Message)
        r = reader.Next();
    if (r.Status != TFrameReader::TStatus::NeedMore)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int target = data[0] % 3;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    if (target == 0) {
        TFrameReader reader;
        reader.Feed(bytes);
        TFrameWriter writer;
        std::size_t at = 0;
        for (auto r = reader.Next(); r.Status == TFrameReader::TStatus::Message; r = reader.Next()) {
            const auto frame = writer.Frame(r.Message);
            if (at + frame.size() > bytes.size() || !std::equal(frame.begin(), frame.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at)))
                std::abort();
            at += frame.size();
        }
        return 0;
    }
    TCollect out;
    if (target == 1) {
        TReceiverSession receiver(out);
        // Byte by byte, so that the receiver answers between any two messages.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            receiver.Received(bytes.subspan(i, 1));
            if (receiver.AwaitingAnswer())
                receiver.Answer(receiver.Index() % 2);
        }
    } else {
        TDeck deck{{ekDigits, 5, true}, {1, 2, 3, 4, 5}, {}};
        TSenderSession sender(out, deck);
        sender.Start();
        sender.Received(bytes);
    }
    WellFormed(out.Bytes);
    return 0;
}
