#include "app/DisplayLoss.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace Parlowen::DisplayLoss {

namespace {

// Xlib ends the process itself when its handler returns, so the handler never does.
[[noreturn]] int lost(Display*) {
    std::fputs("Tessaline: the display is gone: the X11 connection broke\n", stderr);
    std::exit(1);
}

} // namespace

void sayItInOneLine() {
    XSetIOErrorHandler(lost);
}

} // namespace Parlowen::DisplayLoss
