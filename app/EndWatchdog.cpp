#include "app/EndWatchdog.h"

#include <semaphore.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

namespace Parlowen::EndWatchdog {

namespace {

// How long the main thread has to begin the last step after the request, and to end the
// process after that step: a turn of a loaded loop takes far less, and the step's own wait for
// a held settings lock (10 s) still fits before a service manager's usual 90 s.
constexpr std::chrono::seconds mainThreadsTurn{3};

enum Owner : int { nobody, mainThread, watchdog };

// Shared with the signal handler, so lock-free atomics and a semaphore, which it may post.
std::atomic<bool> watching{false};
std::atomic<bool> requested{false};
std::atomic<bool> stopping{false};
std::atomic<bool> mainDone{false};
std::atomic<int> lastStepOwner{nobody};
std::atomic<int> mainStatus{0};
sem_t wake;
std::thread watcher;

// Waits for a post until the deadline on the monotonic clock; false once it passed.
bool waitUntil(const timespec& deadline) {
    while (::sem_clockwait(&wake, CLOCK_MONOTONIC, &deadline) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

void waitForPost() {
    while (::sem_wait(&wake) != 0) {
    }
}

timespec inAMainThreadsTurn() {
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += mainThreadsTurn.count();
    return deadline;
}

void watch(const std::function<void()>& lastStep) {
    while (!stopping && !requested) {
        waitForPost();
    }
    const timespec turnEnds = inAMainThreadsTurn();
    while (!stopping && lastStepOwner == nobody && waitUntil(turnEnds)) {
    }
    int owner = nobody;
    if (!stopping && lastStepOwner.compare_exchange_strong(owner, watchdog)) {
        lastStep();
        // No flush: a main thread stuck inside a write to standard output holds its lock.
        ::_exit(0);
    }
    while (!stopping && !mainDone) {
        waitForPost(); // the step bounds its own waits
    }
    const timespec teardownEnds = inAMainThreadsTurn();
    while (!stopping) {
        if (!waitUntil(teardownEnds)) {
            ::_exit(mainStatus);
        }
    }
}

[[noreturn]] void waitForTheEnd() {
    for (;;) {
        ::pause();
    }
}

} // namespace

void start(std::function<void()> lastStep) {
    if (watcher.joinable() || ::sem_init(&wake, 0, 0) != 0) {
        return;
    }
    try {
        watcher = std::thread([lastStep = std::move(lastStep)] { watch(lastStep); });
    } catch (const std::system_error&) {
        return; // no thread to spare (a memory limit): a signalled end goes without its bound
    }
    watching = true;
}

void endRequested() {
    if (!requested.exchange(true) && watching) {
        ::sem_post(&wake);
    }
}

void beginOnMainThread() {
    if (lastStepOwner == watchdog) {
        waitForTheEnd();
    }
}

void claimLastStep(int status) {
    mainStatus = status;
    int owner = nobody;
    if (!lastStepOwner.compare_exchange_strong(owner, mainThread) && owner == watchdog) {
        waitForTheEnd();
    }
}

void lastStepDone() {
    mainDone = true;
    if (watching) {
        ::sem_post(&wake);
    }
}

void stop() {
    if (!watcher.joinable()) {
        return;
    }
    stopping = true;
    ::sem_post(&wake);
    watcher.join();
}

} // namespace Parlowen::EndWatchdog
