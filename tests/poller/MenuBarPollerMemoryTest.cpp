#include "PollerTestSupport.h"

#include "platform/sim/SimAppServices.h"

#include <gtest/gtest.h>

#include <new>
#include <utility>

namespace {

using namespace std::chrono_literals;

// The desktop's clock, whose next wall-clock reading runs out of memory when asked to: the
// scan reads it first thing, on the scan's queue.
class ClockOutOfMemoryOnce final : public platform::Clock {
public:
    explicit ClockOutOfMemoryOnce(platform::Clock& clock) : clock_(clock) {}
    platform::MonotonicTime now() const override { return clock_.now(); }
    platform::WallTime wallNow() const override {
        if (std::exchange(failNext, false)) {
            throw std::bad_alloc();
        }
        return clock_.wallNow();
    }
    void sleep(platform::Duration duration) override { clock_.sleep(duration); }

    mutable bool failNext = false;

private:
    platform::Clock& clock_;
};

// A scan whose memory runs out is skipped with a line; the program, and the next scan, go on.
TEST(MenuBarPollerMemory, AScanOutOfMemoryIsSkippedWithALineAndTheNextGoesOn) {
    PollerTesting::PollerRig rig;
    ClockOutOfMemoryOnce clock(rig.sim.clock);
    platform::PlatformServices services = rig.sim.services();
    rig.makePoller({services.accessibility, services.windowServer, services.events,
                    services.displays, services.workspace, services.mainLoop, clock,
                    services.bundle, services.log, services.environment, services.loginItems,
                    services.statusBar, services.hotKeys, services.eventMonitors,
                    services.distributedNotifications, services.runningCopies},
                   5);
    clock.failNext = true;
    rig.poller->scan("panel-refresh", true);
    rig.run(0ms);
    EXPECT_FALSE(rig.poller->isScanInFlight());
    EXPECT_TRUE(rig.snapshots.empty());
    EXPECT_TRUE(rig.sim.desktop.appServices().log.contains("scan skipped: out of memory"));

    rig.poller->scan("panel-refresh", true);
    rig.run(0ms);
    EXPECT_EQ(rig.snapshots.size(), 1U);
}

} // namespace
