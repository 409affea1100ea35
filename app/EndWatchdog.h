#pragma once

#include <functional>

// Bounds an end that a signal asks for, whatever the main thread waits for. The signal is
// handled by the main loop, which ends the program as Quit does; but the main thread can sit
// without bound inside a call to a frozen display (an X server stopped, a stalled `ssh -X`
// link), where no loop turns. So a thread of its own waits for the request: when the main
// thread has not begun the end's last step (leaving the running copies, saving the waiting
// settings changes) within a few seconds of it, the watchdog runs that step itself and exits
// with the status the request calls for; the main thread, should it come back, never runs the
// step a second time. When the main thread has run the step but its teardown does not end the
// process within a few seconds more, the watchdog exits with the main thread's status: nothing
// of the user's is left to lose then.
namespace Parlowen::EndWatchdog {

// Once, on the main thread, before a signal can ask for the end. `lastStep` must be safe to run
// on another thread while the main thread is stuck anywhere: it leaves the running copies
// without ending their threads and synchronizes the thread-safe settings store.
void start(std::function<void()> lastStep);

// A signal asked for the end: the watchdog's time starts. Async-signal-safe; a repeat adds
// nothing.
void endRequested();

// The main thread begins an end: returns unless the watchdog has taken the end, and then waits
// for the watchdog to end the process.
void beginOnMainThread();

// The main thread reaches the end's last step, which ends the process with `status`: returns
// when it is to run it (then `lastStepDone` follows), and otherwise waits as above.
void claimLastStep(int status);
void lastStepDone();

// The main thread's end is complete: the watchdog stops and is joined. Does nothing when it
// never started.
void stop();

} // namespace Parlowen::EndWatchdog
