#pragma once

// The X connection breaking under the program ends it with exit(1), from inside whatever call
// found it broken (main then ends the program as every end does). Qt says so in a line of its
// own when its event loop finds it; when an Xlib call finds it first, Qt's Xlib handler says it
// in one line and Xlib in two more. This handler says it in one line and exits as Xlib would.
namespace Parlowen::DisplayLoss {

// Once the application is connected to its display.
void sayItInOneLine();

} // namespace Parlowen::DisplayLoss
