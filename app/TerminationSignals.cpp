#include "app/TerminationSignals.h"

#include "app/EndWatchdog.h"
#include "app/SignalSafeText.h"
#include "platform/StandardError.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace Parlowen::TerminationSignals {

namespace {

using Nanoseconds = std::chrono::nanoseconds::rep;

constexpr std::array kinds{SIGTERM, SIGINT, SIGHUP};

// When the first signal of each kind was handled, on the monotonic clock; `none` before. Any
// thread may take a signal, so the handlers agree through lock-free atomics.
constexpr Nanoseconds none = -1;
std::array<std::atomic<Nanoseconds>, kinds.size()> firstHandled{none, none, none};
static_assert(std::atomic<Nanoseconds>::is_always_lock_free);

int signalPipe[2] = {-1, -1};

// The files that an end in order removes and an end at once removes too: this copy's record
// among the running copies and its notification socket. Filled before a handler reads them.
std::array<std::array<char, PATH_MAX>, 4> leftFiles{};
std::atomic<std::size_t> leftFileCount{0};

// The keys of the settings changes that still wait to be written, as the store last told them.
SignalSafeText waitingKeys;

Nanoseconds monotonicNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::nanoseconds(std::chrono::seconds(now.tv_sec)).count() + now.tv_nsec;
}

// Only async-signal-safe calls: the line is put together in place and written with write(2).
class Line {
public:
    void add(std::string_view text) {
        const std::size_t length = std::min(text.size(), bytes_.size() - length_);
        std::copy_n(text.begin(), length, bytes_.begin() + static_cast<std::ptrdiff_t>(length_));
        length_ += length;
    }
    void write() const { platform::StandardError::say(std::string_view(bytes_.data(), length_)); }

private:
    std::array<char, SignalSafeText::capacity + 128> bytes_{};
    std::size_t length_ = 0;
};

// The one line of an end that does not wait: it names the settings changes that it loses, as
// the store does when its own wait at the end runs out.
void sayEndedAtOnce(int signal) {
    const std::string_view name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
    std::array<char, SignalSafeText::capacity> keys{};
    const auto length = waitingKeys.read(keys);
    const bool namesLost = length && *length > 0;
    Line line;
    line.add(namesLost ? "Tessaline: settings not saved: " : "Tessaline: ");
    line.add("ended at once by a repeated ");
    line.add(name);
    if (namesLost) {
        line.add("; lost: ");
        line.add(std::string_view(keys.data(), *length));
    } else if (!length) {
        line.add("; any settings change still waiting to be saved is lost");
    }
    line.add("\n");
    line.write();
}

// Only async-signal-safe calls.
void noteSignal(int signal) {
    const int saved = errno;
    std::size_t kind = 0;
    while (kinds[kind] != signal) {
        ++kind;
    }
    const Nanoseconds now = monotonicNow();
    Nanoseconds first = none;
    if (firstHandled[kind].compare_exchange_strong(first, now)) {
        EndWatchdog::endRequested();
        const char byte = 1;
        // A full pipe already holds a quit to come.
        [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    } else if (!isSameRequest(signal, std::chrono::nanoseconds(now - first))) {
        // Asked again: the signal's default action ends the process as the handler returns
        // (the signal stays blocked until then), also while the end waits for a settings lock.
        sayEndedAtOnce(signal);
        for (std::size_t file = 0; file < leftFileCount.load(); ++file) {
            ::unlink(leftFiles[file].data());
        }
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        ::sigaction(signal, &byDefault, nullptr);
        ::raise(signal);
    }
    errno = saved;
}

void doNothing(int) {}

} // namespace

bool isSameRequest(int signal, std::chrono::nanoseconds sinceTheFirst) {
    // `timeout` passes SIGTERM on to its command and then to its whole group, within
    // milliseconds, which a loaded machine may stretch many times over; a person who presses
    // Ctrl-C again to insist takes half a second or more. A SIGHUP is never a person
    // insisting: a closing terminal's shell passes it on to its job, and the kernel sends
    // another once the shell has ended, after its EXIT trap and its history write, however
    // long they take.
    return signal == SIGHUP || sinceTheFirst <= std::chrono::milliseconds(250);
}

bool endRequested() {
    return std::any_of(firstHandled.begin(), firstHandled.end(),
                       [](const std::atomic<Nanoseconds>& first) { return first != none; });
}

void removeAtAnEndAtOnce(const std::filesystem::path& file) {
    const std::string& name = file.native();
    const std::size_t count = leftFileCount.load();
    if (count == leftFiles.size() || name.size() >= PATH_MAX) {
        return;
    }
    std::copy(name.begin(), name.end(), leftFiles[count].begin());
    leftFiles[count][name.size()] = '\0';
    leftFileCount.store(count + 1);
}

void failWritesInsteadOfEnding() {
    for (const int signal : {SIGPIPE, SIGXFSZ}) {
        struct sigaction inherited {};
        if (::sigaction(signal, nullptr, &inherited) != 0 || inherited.sa_handler != SIG_DFL) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = doNothing;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

void quitApplicationOnSignal(platform::UserDefaults& defaults) {
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    defaults.observeWaitingKeys([](std::string_view keys) { waitingKeys.publish(keys); });
    auto* notifier =
        new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        std::array<char, 64> bytes{};
        while (::read(signalPipe[0], bytes.data(), bytes.size()) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kinds) {
        struct sigaction inherited {};
        if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler != SIG_IGN) {
            ::sigaction(signal, &action, nullptr);
        }
    }
}

} // namespace Parlowen::TerminationSignals
