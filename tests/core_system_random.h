#pragma once
// The system's random source, seen from inside the test: this getrandom
// stands in for the C library's (the executable's own definition wins, and
// the core library is linked in statically), counts its calls, and hands
// out planned values or errors before it passes on to the kernel.
// Include it in exactly one source of a test executable.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <array>
#include <deque>
#include <variant>

#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velarin::testing {

// A planned answer of getrandom: four bytes of value, an error number, or
// some bytes of a value, fewer than asked for (a call a signal cut short).
struct TRandomError {
    int Error;
};
struct TRandomPart {
    std::array<unsigned char, 4> Bytes;   // the first Count are given
    std::size_t Count;
    std::size_t Asked;   // the call must ask for this many bytes
};
using TRandomStep = std::variant<std::uint32_t, TRandomError, TRandomPart>;

struct TSystemRandom {
    int Calls = 0;
    std::deque<TRandomStep> Planned;
    bool ShortRead = false;   // the next call gives one byte fewer than asked
};
inline TSystemRandom SystemRandom;

// While it lives, getrandom's calls are counted from 0 and the planned steps
// are handed out first; nothing is left planned after it.
class TSystemRandomPlan {
public:
    explicit TSystemRandomPlan(std::initializer_list<TRandomStep> steps = {})
    {
        SystemRandom = {};
        SystemRandom.Planned.assign(steps);
    }
    ~TSystemRandomPlan() { SystemRandom = {}; }
    TSystemRandomPlan(const TSystemRandomPlan&) = delete;
    TSystemRandomPlan& operator=(const TSystemRandomPlan&) = delete;
    int Calls() const { return SystemRandom.Calls; }
    std::size_t Left() const { return SystemRandom.Planned.size(); }
};

} // namespace velarin::testing

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int flags)
{
    auto& s = velarin::testing::SystemRandom;
    ++s.Calls;
    if (s.ShortRead && length > 0) {
        s.ShortRead = false;
        return static_cast<ssize_t>(syscall(SYS_getrandom, buffer, length - 1, flags));
    }
    if (!s.Planned.empty()) {
        const velarin::testing::TRandomStep step = s.Planned.front();
        s.Planned.pop_front();
        if (const auto* e = std::get_if<velarin::testing::TRandomError>(&step)) {
            errno = e->Error;
            return -1;
        }
        if (const auto* part = std::get_if<velarin::testing::TRandomPart>(&step)) {
            if (length != part->Asked) {
                errno = EINVAL;
                return -1;
            }
            std::memcpy(buffer, part->Bytes.data(), part->Count);
            return static_cast<ssize_t>(part->Count);
        }
        const std::uint32_t value = std::get<std::uint32_t>(step);
        if (length != sizeof value) {
            errno = EINVAL;   // the plan is for four bytes at a time
            return -1;
        }
        std::memcpy(buffer, &value, sizeof value);
        return sizeof value;
    }
    return static_cast<ssize_t>(syscall(SYS_getrandom, buffer, length, flags));
}
