#pragma once

#include <chrono>

// The display as the program starts, as it runs and as it goes away.
//
// A display that cannot be reached at the start (a stale DISPLAY in a terminal multiplexer,
// ssh without X forwarding, a server ending while Qt connects) makes Qt's platform plugin fail,
// and Qt then aborts with four lines and a core file. Instead the program says in one line what
// kept it from starting (the display that cannot be reached, or the platform that does not
// exist with those that do) and exits with status 1: nothing of it runs yet that would need an
// end. Output that the user turned on (Qt's debug lines, `QT_DEBUG_PLUGINS`) comes before that
// line as Qt prints it, and a warning that `QT_FATAL_WARNINGS` makes fatal fails the start the
// same way. A display that takes the connection and never answers (a stopped X server, a
// stalled `ssh -X` link) fails the start after `startLimit`.
//
// While the program runs, what Qt says goes to standard error as Qt prints it, but through
// platform::StandardError, so that no line of it waits for room without bound.
//
// The X connection breaking under the running program ends it with exit(1), from inside
// whatever call found it broken (main then ends the program as every end does). Qt says so in
// a line of its own when its event loop finds it; when an Xlib call finds it first, Qt's Xlib
// handler says it in one line and Xlib in two more. This handler says it in one line and exits
// as Xlib would. When a signal had already asked for the end, the display going away is part of
// that end (a closed terminal hangs up `xvfb-run`'s server too) and no line says otherwise.
namespace Parlowen::DisplayLoss {

constexpr std::chrono::seconds startLimit{15};

// Before the application is made: holds back what Qt says while it starts, and turns a fatal
// message of that start, or a start that outlasts `startLimit`, into the one line and status 1.
void failTheStartInOneLine();

// Once the application is made: what Qt said while it started goes out after all, the start's
// limit is off, and, on the X11 platform (`onX11`), a lost connection is said in one line.
void startWentThrough(bool onX11);

} // namespace Parlowen::DisplayLoss
