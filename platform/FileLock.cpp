/*
 * Opens the lock file without following links or blocking, checks through the open descriptor that
 * it is a regular file (of this user when asked), then takes an exclusive flock: blocking in the
 * kernel for `untilFree`, otherwise through `lockWithin`'s timed retries. `error` keeps why it
 * failed.
 */
#include "platform/FileLock.h"

#include "platform/RetryUntil.h"
#include "platform/SystemClock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int lockWithin(int descriptor, std::chrono::milliseconds wait, Clock& clock) {
    int error = 0;
    retryUntil(clock, clock.now() + wait, [&] {
        do {
            // A signal's EINTR is retried at once; only EWOULDBLOCK asks `retryUntil` for another
            // try.
            error = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
        } while (error == EINTR);
        return error == EWOULDBLOCK;
    });
    return error;
}

FileLock::FileLock(const std::filesystem::path& path, std::chrono::milliseconds wait, Owner owner)
    : descriptor(
          ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600)) {
    if (descriptor.get() < 0) {
        error = errno;
        return;
    }
    struct stat status {};
    // fstat checks the file actually opened, not whatever the path names later.
    if (::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        (owner == Owner::thisUserOnly && status.st_uid != ::geteuid())) {
        error = EINVAL;
        return;
    }
    if (wait == untilFree) {
        // The blocking flock is restarted after each EINTR.
        while (::flock(descriptor.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                error = errno;
                return;
            }
        }
        locked = true;
        return;
    }
    SystemClock clock;
    error = lockWithin(descriptor.get(), wait, clock);
    locked = error == 0;
}

} // namespace platform
