#include "platform/FileUserDefaults.h"

#include "platform/FileLock.h"
#include "platform/FileReplacement.h"
#include "platform/PendingDefaultsChanges.h"
#include "platform/QueuedFileLock.h"
#include "platform/StandardError.h"
#include "platform/SymbolicLinks.h"
#include "platform/UserDefaultsFileCodec.h"

#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace platform {

namespace {

constexpr std::chrono::milliseconds noWait{0};

bool anyValue(const std::optional<DefaultsValue>&) {
    return true;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::array<char, 32> text{};
    const auto length = std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &parts);
    return std::string(text.data(), length);
}

// Something that is no lock file of ours sits at the lock's path (a link, a folder, a device,
// another user's file): it stays so, unlike a lock file that cannot be made or opened for now.
bool noLockFile(int error) {
    return error == ELOOP || error == EISDIR || error == ENXIO || error == EINVAL;
}

} // namespace

// The file, what was last read of it and the changes that wait to be written. Every member is
// used with `mutex` held.
class FileUserDefaults::File : public std::enable_shared_from_this<File> {
public:
    using Kind = PendingDefaultsChanges::Kind;

    File(std::filesystem::path path, FailureLog log)
        : filePath(std::move(path)), lockPath(filePath.string() + ".lock"),
          failureLog(std::move(log)) {}

    std::optional<DefaultsValue> change(std::string_view key, const DefaultsChange& change,
                                        Kind kind, const DefaultsCondition& applies,
                                        std::chrono::milliseconds lockWait);
    std::optional<DefaultsValue> stored(std::string_view key);
    void synchronize(std::chrono::milliseconds endWait);
    void observeWaitingKeys(WaitingKeysObserver observer);
    // After `synchronize`: the waiting thread is left to end on its own when it still waits.
    void release();

    const std::filesystem::path filePath;

private:
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
        explicit FileStamp(const struct stat& status)
            : device(status.st_dev), inode(status.st_ino), size(status.st_size),
              modified(status.st_mtim), changed(status.st_ctim) {}
        friend bool operator==(const FileStamp& a, const FileStamp& b) {
            return a.device == b.device && a.inode == b.inode && a.size == b.size &&
                   a.modified.tv_sec == b.modified.tv_sec &&
                   a.modified.tv_nsec == b.modified.tv_nsec &&
                   a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
        }
    };

    std::optional<FileStamp> currentStamp() const;
    // Loads the file again when its stamp changed since the last load.
    void refreshIfChanged();
    // Reads the file into `cache`. Only with the file lock held is a file that is no JSON
    // object, or no file to read, kept aside. False, with the cache as it was and errno
    // telling why, when the file exists but cannot be read now.
    bool load(bool fileLocked);
    // Moves what is at the path aside; for a link to a file of this user that file itself,
    // which then starts anew as an empty settings object, so the link stays.
    void keepAsideLocked(std::string_view reason, bool usersFile);
    // With the file lock held: applies the waiting changes and then `change` of `key` (when
    // given, and where `applies` accepts the value) to the file's current contents, and writes
    // them if anything changed. Answers the value `change` was given.
    std::optional<DefaultsValue> commitLocked(std::string_view key, const DefaultsChange* change,
                                              Kind kind, const DefaultsCondition& applies);
    // Starts the thread that waits for the lock and writes what waits then.
    void startWaiting();
    void waitForTurn();
    // What could not be locked, read or written, and why.
    struct Failure {
        enum class Step { lock, read, write } step;
        std::string file;
        int error = 0;
    };
    // Replaces the file (a link's target) with `contents`; none when done, else what failed.
    std::optional<Failure> writeLocked(const UserDefaultsFileContents& contents);
    void addWaiting(std::string_view key, const DefaultsChange& change, Kind kind,
                    const DefaultsCondition& applies);
    // After the lock, a read or a write failed for a reason that may pass: what waits keeps
    // waiting for the next write or the end, and one line tells of the changes that no such
    // line told of yet.
    void keepWaiting(const Failure& failure);
    // Tells the observer the waiting keys when they are not what it was last told.
    void tellWaitingKeys();
    // A file met on the way to the settings, with the link it was reached through.
    std::string shown(const std::filesystem::path& met) const;
    // The write is dropped: no write goes ahead without the lock.
    void reportUnlocked(const QueuedFileLock& lock) const;
    void report(const std::string& line) const;

    const std::filesystem::path lockPath;
    const FailureLog failureLog;
    std::mutex mutex;
    std::condition_variable settled; // the waiting thread is done
    UserDefaultsFileContents cache;
    PendingDefaultsChanges pending;
    std::optional<FileStamp> loadedStamp;
    // The file last found that had to be kept aside and could not be.
    std::optional<FileStamp> notKeptAside;
    bool loaded = false;
    // A thread waits for the lock.
    bool waiting = false;
    // The file (the lock or its gate) that another process was last found holding.
    std::filesystem::path heldFile;
    std::thread waiter;
    // A line said that changes wait: the line that they are saved follows.
    bool saidKept = false;
    // A change waits that no line about a failed lock, read or write has told of.
    bool untold = false;
    // Why what waits was not written at its last try, for the end to say.
    std::string unsavedBecause;
    WaitingKeysObserver waitingKeysObserver;
    std::string toldKeys;
};

std::optional<DefaultsValue> FileUserDefaults::File::change(std::string_view key,
                                                            const DefaultsChange& change, Kind kind,
                                                            const DefaultsCondition& applies,
                                                            std::chrono::milliseconds lockWait) {
    std::unique_lock guard(mutex);
    std::error_code error;
    std::filesystem::create_directories(filePath.parent_path(), error);
    // While a thread waits for the lock, later changes join what waits without waiting again.
    std::optional<Failure> notLocked;
    if (!waiting) {
        const QueuedFileLock lock(lockPath, QueuedFileLock::Wait::none);
        if (lock.held()) {
            auto seen = commitLocked(key, &change, kind, applies);
            tellWaitingKeys();
            return seen;
        }
        if (!lock.heldElsewhere() && noLockFile(lock.error)) {
            // Without the lock another process could replace the file between our read and
            // our rename, and one of the two changes would be lost unseen.
            reportUnlocked(lock);
            refreshIfChanged();
            return pending.applied(key, cache.value(key));
        }
        if (lock.heldElsewhere()) {
            heldFile = lock.failedPath;
        } else {
            notLocked = Failure{Failure::Step::lock, lock.failedPath.string(), lock.error};
        }
    }
    refreshIfChanged();
    auto seen = pending.applied(key, cache.value(key));
    if (!applies(seen)) {
        return seen; // for the caller to decide what becomes of it, as when nothing waits
    }
    addWaiting(key, change, kind, applies);
    if (notLocked) {
        keepWaiting(*notLocked); // the next change or the end tries the lock again
    }
    tellWaitingKeys();
    if (waiting || notLocked) {
        return seen;
    }
    startWaiting();
    if (!settled.wait_for(guard, lockWait, [&] { return !waiting; }) && !saidKept) {
        saidKept = true;
        report("Tessaline: settings change kept in memory until another process frees " +
               heldFile.string());
    }
    return seen;
}

std::optional<DefaultsValue> FileUserDefaults::File::stored(std::string_view key) {
    const std::lock_guard guard(mutex);
    refreshIfChanged();
    return pending.applied(key, cache.value(key));
}

void FileUserDefaults::File::synchronize(std::chrono::milliseconds endWait) {
    std::unique_lock guard(mutex);
    // The end may exit without the store's destructor: a thread that is done is joined here.
    const auto joinDoneWaiter = [&] {
        if (!waiting && waiter.joinable()) {
            waiter.join(); // done: it cleared `waiting` as its last step under the mutex
        }
    };
    if (pending.empty()) {
        joinDoneWaiter();
        return;
    }
    if (!waiting) {
        startWaiting(); // what waits for a file that could not be read or written gets one more try
    }
    if (!settled.wait_for(guard, endWait, [&] { return !waiting; })) {
        report("Tessaline: settings not saved: another process still holds " + heldFile.string() +
               "; lost: " + pending.keys());
    } else if (!pending.empty()) {
        report("Tessaline: settings not saved: " + unsavedBecause + "; lost: " + pending.keys());
    }
    pending.clear();
    saidKept = false;
    untold = false;
    tellWaitingKeys();
    joinDoneWaiter();
}

void FileUserDefaults::File::observeWaitingKeys(WaitingKeysObserver observer) {
    const std::lock_guard guard(mutex);
    waitingKeysObserver = std::move(observer);
    toldKeys.clear();
    tellWaitingKeys();
}

void FileUserDefaults::File::release() {
    const std::lock_guard guard(mutex);
    if (waiter.joinable()) {
        // Still waiting only when the end's wait ran out; nothing waits to be written then.
        if (waiting) {
            waiter.detach();
        } else {
            waiter.join();
        }
    }
}

void FileUserDefaults::File::startWaiting() {
    if (waiter.joinable()) {
        waiter.join(); // done: it cleared `waiting` as its last step under the mutex
    }
    waiting = true;
    waiter = std::thread([self = shared_from_this()] { self->waitForTurn(); });
}

void FileUserDefaults::File::waitForTurn() {
    ::pthread_setname_np(::pthread_self(), "settings-lock");
    std::optional<QueuedFileLock> lock;
    lock.emplace(lockPath, QueuedFileLock::Wait::untilFree,
                 [this](const std::filesystem::path& held) {
                     const std::lock_guard guard(mutex);
                     heldFile = held;
                 });
    const std::lock_guard guard(mutex);
    if (!pending.empty()) {
        if (lock->held()) {
            commitLocked({}, nullptr, Kind::update, anyValue);
        } else if (noLockFile(lock->error)) {
            reportUnlocked(*lock);
            pending.clear();
            untold = false;
        } else {
            keepWaiting({Failure::Step::lock, lock->failedPath.string(), lock->error});
        }
        tellWaitingKeys();
    }
    // Let go of the lock before the mutex, so that no change of this process finds it held.
    lock.reset();
    waiting = false;
    settled.notify_all();
}

std::optional<DefaultsValue>
FileUserDefaults::File::commitLocked(std::string_view key, const DefaultsChange* change, Kind kind,
                                     const DefaultsCondition& applies) {
    if (!load(true)) {
        // Writing without the file's current contents would drop every other key in it.
        const Failure failure{Failure::Step::read, filePath.string(), errno};
        const auto seen = pending.applied(key, cache.value(key));
        if (change && applies(seen)) {
            addWaiting(key, *change, kind, applies);
        }
        keepWaiting(failure);
        return seen;
    }
    UserDefaultsFileContents contents = cache;
    const auto waited = pending.applyAll(contents);
    // Whoever made such a change decided from another value and cannot be asked again.
    if (!waited.refusedKeys.empty()) {
        report("Tessaline: settings change not saved: the value of " + waited.refusedKeys + " in " +
               filePath.string() + " is not one the change can be applied to");
    }
    const auto seen = change ? contents.value(key) : std::nullopt;
    const bool applied = change && applies(seen);
    bool changed = waited.changed;
    if (applied) {
        auto value = (*change)(seen);
        if (value != seen) {
            contents.put(key, std::move(value));
            changed = true;
        }
    }
    if (changed) {
        // The change waits, as for a held lock, and reads keep giving it.
        if (const auto failure = writeLocked(contents)) {
            if (applied) {
                addWaiting(key, *change, kind, applies);
            }
            keepWaiting(*failure);
            return seen;
        }
        loadedStamp = currentStamp();
        cache = std::move(contents);
    }
    // What waited is in the file now.
    if (saidKept && !pending.empty()) {
        report("Tessaline: settings changes kept in memory are saved in " + filePath.string());
    }
    saidKept = false;
    untold = false;
    pending.clear();
    return seen;
}

void FileUserDefaults::File::addWaiting(std::string_view key, const DefaultsChange& change,
                                        Kind kind, const DefaultsCondition& applies) {
    pending.add(key, change, kind, applies);
    untold = true;
}

void FileUserDefaults::File::keepWaiting(const Failure& failure) {
    using Step = Failure::Step;
    const std::string verb = failure.step == Step::lock   ? "lock"
                             : failure.step == Step::read ? "read"
                                                          : "write";
    const std::string done = failure.step == Step::lock   ? "locked"
                             : failure.step == Step::read ? "read"
                                                          : "written";
    const std::string why = std::strerror(failure.error);
    unsavedBecause = "cannot " + verb + " " + failure.file + ": " + why;
    if (untold) {
        untold = false;
        saidKept = true;
        report("Tessaline: settings change kept in memory until " + failure.file + " can be " +
               done + ": " + why);
    }
}

void FileUserDefaults::File::tellWaitingKeys() {
    if (!waitingKeysObserver) {
        return;
    }
    if (auto keys = pending.keys(); keys != toldKeys) {
        toldKeys = std::move(keys);
        waitingKeysObserver(toldKeys);
    }
}

std::optional<FileUserDefaults::File::FileStamp> FileUserDefaults::File::currentStamp() const {
    struct stat status {};
    if (::stat(filePath.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileStamp(status);
}

void FileUserDefaults::File::refreshIfChanged() {
    if (loaded && currentStamp() == loadedStamp) {
        return;
    }
    // Renames swap whole files, so a read needs no lock; only keeping a file aside does, and
    // a read does not wait for it.
    const FileLock lock(lockPath, noWait);
    load(lock.held());
}

bool FileUserDefaults::File::load(bool fileLocked) {
    using Outcome = FileReplacement::OwnedFileRead::Outcome;
    auto read = FileReplacement::readOwned(filePath, maximumFileSize, true);
    if (read.outcome == Outcome::failed) {
        // A file that exists but cannot be read now (no descriptor left, an I/O error) is not
        // a corrupt one: it stays where it is and the next access reads it again.
        loaded = false;
        errno = read.error;
        return false;
    }
    loaded = true;
    std::optional<UserDefaultsFileContents> contents;
    std::string_view problem;
    switch (read.outcome) {
    case Outcome::read:
        loadedStamp = FileStamp(read.status);
        contents = UserDefaultsFileCodec::decode(read.contents);
        if (!contents) {
            problem = UserDefaultsFileCodec::isJson(read.contents) ? "it is not a JSON object"
                                                                   : "it is not valid JSON";
        }
        break;
    case Outcome::missing:
        loadedStamp.reset();
        contents.emplace();
        break;
    case Outcome::notOwnedFile:
        problem = "it is not a regular file of this user";
        break;
    case Outcome::tooLarge:
        problem = "it is larger than 16 MiB";
        break;
    case Outcome::failed:
        break;
    }
    if (contents) {
        cache = std::move(*contents);
        return true;
    }
    if (fileLocked) {
        keepAsideLocked(problem, read.outcome != Outcome::notOwnedFile);
        loadedStamp = currentStamp();
    } else {
        loaded = false; // kept aside by the next access that holds the lock
    }
    cache = {};
    return true;
}

void FileUserDefaults::File::keepAsideLocked(std::string_view reason, bool usersFile) {
    // A dotfile manager's link keeps pointing at its file; anything else (a pipe, a link to a
    // device) is no file of the user's to keep, so what is at the path goes.
    const std::filesystem::path bad = usersFile ? SymbolicLinks::resolved(filePath) : filePath;
    const std::string base = bad.string() + ".corrupt-" + utcStamp();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string candidate = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) {
            continue;
        }
        if (::rename(bad.c_str(), candidate.c_str()) != 0) {
            const int error = errno;
            // Every read and write tries again; the file they meet is named once.
            if (const auto stamp = currentStamp(); stamp != notKeptAside) {
                notKeptAside = stamp;
                report("Tessaline: settings file " + shown(bad) + " cannot be kept aside as " +
                       candidate + ": " + std::strerror(error) + "; " + std::string(reason));
            }
            return;
        }
        FileReplacement::syncFolder(bad.parent_path());
        report("Tessaline: settings file kept aside as " + candidate + ": " + std::string(reason));
        // A link left pointing at nothing would be replaced by the next write.
        if (bad != filePath) {
            FileReplacement::replace(bad, UserDefaultsFileCodec::encode({}), 0600);
        }
        return;
    }
}

std::optional<FileUserDefaults::File::Failure>
FileUserDefaults::File::writeLocked(const UserDefaultsFileContents& contents) {
    const std::filesystem::path target = SymbolicLinks::resolved(filePath);
    // A link at the path is written through unless it leads nowhere: then the file replaces it.
    const auto dangling = target == filePath ? SymbolicLinks::danglingEnd(filePath) : std::nullopt;
    // Every writer of this file replaces it holding the lock, so a temporary file beside it
    // now is one that a killed writer left.
    FileReplacement::removeStaleTemporaries(target);
    const int error =
        FileReplacement::replace(target, UserDefaultsFileCodec::encode(contents), 0600);
    if (error != 0) {
        return Failure{Failure::Step::write, shown(target), error};
    }
    if (dangling) {
        const std::string through =
            dangling->link == filePath ? "" : ", through " + dangling->link.string() + ",";
        report("Tessaline: settings link " + filePath.string() + " pointed" + through + " to " +
               dangling->target.string() +
               ", which does not exist; it is now a plain file holding the settings");
    }
    return std::nullopt;
}

std::string FileUserDefaults::File::shown(const std::filesystem::path& met) const {
    return met == filePath ? met.string()
                           : met.string() + " (linked from " + filePath.string() + ")";
}

void FileUserDefaults::File::reportUnlocked(const QueuedFileLock& lock) const {
    std::string line =
        "Tessaline: settings change not saved: cannot lock " + lock.failedPath.string();
    if (lock.error != 0) {
        line += ": ";
        line += std::strerror(lock.error);
    }
    report(line);
}

void FileUserDefaults::File::report(const std::string& line) const {
    if (failureLog) {
        failureLog(line);
    } else {
        // Said under the mutex, so it never waits long: see StandardError.
        StandardError::say(line + "\n");
    }
}

FileUserDefaults::FileUserDefaults(std::filesystem::path path, FailureLog log,
                                   std::chrono::milliseconds lockWait,
                                   std::chrono::milliseconds endWait)
    : file(std::make_shared<File>(std::move(path), std::move(log))), lockWait(lockWait),
      endWait(endWait) {}

FileUserDefaults::~FileUserDefaults() {
    synchronize();
    file->release();
}

std::filesystem::path FileUserDefaults::standardPath() {
    std::filesystem::path base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd* entry = ::getpwuid(::getuid());
            home = entry ? entry->pw_dir : "/";
        }
        base = std::filesystem::path(home) / ".config";
    }
    return base / "tessaline" / "defaults.json";
}

const std::filesystem::path& FileUserDefaults::path() const {
    return file->filePath;
}

void FileUserDefaults::set(std::string_view key, DefaultsValue value) {
    file->change(
        key, [value = std::move(value)](const std::optional<DefaultsValue>&) { return value; },
        File::Kind::replacement, anyValue, lockWait);
}

void FileUserDefaults::removeObject(std::string_view key) {
    file->change(
        key, [](const std::optional<DefaultsValue>&) { return std::optional<DefaultsValue>(); },
        File::Kind::replacement, anyValue, lockWait);
}

std::optional<DefaultsValue> FileUserDefaults::update(std::string_view key,
                                                      const DefaultsChange& change) {
    return file->change(key, change, File::Kind::update, anyValue, lockWait);
}

std::optional<DefaultsValue> FileUserDefaults::updateIf(std::string_view key,
                                                        const DefaultsCondition& applies,
                                                        const DefaultsChange& change) {
    return file->change(key, change, File::Kind::update, applies, lockWait);
}

void FileUserDefaults::synchronize() {
    file->synchronize(endWait);
}

void FileUserDefaults::observeWaitingKeys(WaitingKeysObserver observer) {
    file->observeWaitingKeys(std::move(observer));
}

std::optional<DefaultsValue> FileUserDefaults::storedObject(std::string_view key) const {
    return file->stored(key);
}

} // namespace platform
