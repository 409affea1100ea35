#pragma once

#include "platform/UserDefaults.h"

#include <chrono>
#include <filesystem>

// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl-C, a closed terminal) end the program the
// way its Quit does, so that what the quit saves (settings changes still waiting for another
// process's lock among them) is saved: the handler only writes to a pipe, which the main loop
// reads before it quits the application, and wakes the EndWatchdog, which ends the program
// without the main loop when that does not get to the end's last step (a frozen display).
//
// A signal that the process was started with ignored stays ignored (`nohup` ignores SIGHUP, a
// background job of a non-interactive shell SIGINT), as shells and daemons expect. A repeated
// SIGHUP changes nothing, however late it comes: a closed terminal sends it twice, the second
// once its shell has ended. A repeat of SIGTERM or SIGINT within a quarter second is the same
// request (`timeout` passes SIGTERM on twice) and changes nothing; a later one, a person asking
// again, ends the process at once by that signal, so that an end waiting for a held settings
// lock, or a main loop that hangs, can still be stopped. It says so in one line on standard
// error, naming the settings changes that still waited and are lost, and removes the files that
// the end in order would have removed (those of `removeAtAnEndAtOnce`). Each kind counts apart: a
// logout's SIGTERM and SIGHUP together still end the program as Quit does.
namespace Parlowen::TerminationSignals {

// Once the application exists, on the main thread. `defaults` tells which of its changes still
// wait to be written.
void quitApplicationOnSignal(platform::UserDefaults& defaults);

// A file that an end at once removes too, as the end in order does (at most four). From the
// main thread, before the file is made; the handler only unlinks the name.
void removeAtAnEndAtOnce(const std::filesystem::path& file);

// Whether a repeat of `signal` this long after the first of its kind is the same request.
bool isSameRequest(int signal, std::chrono::nanoseconds sinceTheFirst);

// Whether one of the three signals asked for the end. Async-signal-safe.
bool endRequested();

// SIGPIPE and SIGXFSZ end nothing: a write to a pipe or socket whose reader is gone fails with
// EPIPE, and one past the file-size limit (`ulimit -f`, a service's limit) with EFBIG, and the
// writer handles it (a settings change waits, a diagnostic line is dropped). The X server's
// socket is such a pipe: when the display goes away, the program then ends the way it does for
// a lost display, not by SIGPIPE halfway through a drawing. A handler that does nothing rather
// than SIG_IGN, so that programs it starts get the default; one the process started with
// ignored stays so (a handler is not inherited across exec). Before the application is made.
void failWritesInsteadOfEnding();

} // namespace Parlowen::TerminationSignals
