#pragma once

#include "platform/WindowServer.h"
#include "platform/sim/SimulatedDesktop.h"

#include <map>

namespace platform::sim {

// The window list of the simulated desktop, front to back: open menus (layer 101), one status
// window per status item (layer 25), the described windows, then the raw entries. A list is
// made once per picture and options: until the desktop changes, each call hands out the same
// list, as cheap to copy as its shared entries.
class SimWindowServer : public WindowServer {
public:
    explicit SimWindowServer(SimulatedDesktop& desktop) : desktop_(desktop) {}

    Value copyWindowInfo(CGWindowListOption options, CGWindowID relativeToWindow) override;

private:
    struct MadeList {
        std::uint64_t changes = 0;
        Value list;
    };

    Value makeList(CGWindowListOption options) const;

    SimulatedDesktop& desktop_;
    // By options; read and made with the desktop's lock held.
    std::map<CGWindowListOption, MadeList> made_;
};

} // namespace platform::sim
