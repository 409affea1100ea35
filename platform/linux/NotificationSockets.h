#pragma once

#include "platform/Clock.h"
#include "platform/Logger.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

// The datagram sockets of the observing processes in the per-user folder, one per process,
// named "notify-<pid>.sock".
namespace platform::native::NotificationSockets {

std::filesystem::path socketPath(const std::filesystem::path& folder, pid_t pid);

// The process a socket name belongs to; none for any other name.
std::optional<pid_t> ownerOf(std::string_view fileName);

// Removes the sockets in the folder that nobody reads any more: their processes ended without
// removing them (killed, or ended at once by a repeated signal). For a start.
void removeUnread(const std::filesystem::path& folder);

// Sends one message to every socket in the folder. Full sockets are waited for (tried again
// after short pauses on `clock`) half a second at most in all, however many there are, so that
// a burst of messages reaches a reader that is catching up and no reader that hangs holds the
// sender up longer. A socket that nobody reads any more (its process is gone) is removed; one
// still full once that time is spent, or unreachable, is skipped with a log line. Answers how
// many sockets took the message.
int sendToAll(const std::filesystem::path& folder, std::string_view message, const Logger& logger,
              Clock& clock);

} // namespace platform::native::NotificationSockets
