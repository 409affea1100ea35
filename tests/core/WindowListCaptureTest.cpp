/*
 * Checks how StatusItemWindowFrameIndex reads window-list records from the simulated window server
 * of SimDesktopFixture, and what it keeps. Records whose owner, layer or bounds cannot be read are
 * dropped. A fractional layer is cut toward zero, so 25.9 and 25.5 count as layer 25 while -25.5
 * does not. The capture taken from the window server must equal an index that make builds from
 * every record. Two on-screen captures taken around a press feed MenuOpenObservationDetector,
 * which sees the opened menu as a new window of the item's owner.
 */
#include "SimDesktopFixture.h"
#include "core/MenuOpenObservationDetector.h"
#include "core/ScreenCoordinateConverter.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace QelCore;
using platform::Value;

// Builds one record holding the three keys the capture reads; each argument is a Value of any
// type, so a row can give a wrong type on purpose.
Value window(Value owner, Value layer, Value bounds) {
    return Value::Dictionary{{"kCGWindowOwnerName", std::move(owner)},
                             {"kCGWindowLayer", std::move(layer)},
                             {"kCGWindowBounds", std::move(bounds)}};
}

// Bounds always sit at Y 0 with width 30; only X and height vary between rows.
Value bounds(Value x, Value height) {
    return Value::Dictionary{
        {"X", std::move(x)}, {"Y", 0}, {"Width", 30}, {"Height", std::move(height)}};
}

TEST(WindowListCapture, SkipsWindowsItCannotRead) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Besides the fixture's clock item, only Fine and Truncated layer are well formed. Each other
    // row breaks one field: an owner given as a number, a layer given as text, a NaN layer or one
    // beyond any integer, a NaN X, no height, or no bounds.
    SimDesktopFixture fixture(
        {SimDesktopFixture::item("clock", "none", 0)},
        {
            window("Fine", 25, bounds(100.0, 24.5)),
            window("Truncated layer", 25.9, bounds(200, 24)),
            window(42, 25, bounds(300, 24)),
            window("Layer as text", "25", bounds(400, 24)),
            window("NaN layer", nan, bounds(500, 24)),
            window("Huge layer", 1e30, bounds(600, 24)),
            window("NaN bounds", 25, bounds(nan, 24)),
            window("Missing height", 25, Value::Dictionary{{"X", 1}, {"Y", 0}, {"Width", 30}}),
            window("No bounds", 25, Value()),
        });
    auto& windowServer = fixture.desktop->windowServer();
    std::vector<std::string> owners;
    for (const auto& record : StatusItemWindowFrameIndex::captureWindowRecords(
             windowServer, platform::kCGWindowListOptionAll)) {
        owners.push_back(record.ownerName);
    }
    EXPECT_EQ(owners, (std::vector<std::string>{"Clock", "Fine", "Truncated layer"}));

    const std::vector<ScreenSnapshot> screens{
        {"Built-in", {0, 0, 1512, 982}, {}, {}, {0, 950, 656, 32}, {856, 950, 656, 32}}};
    const auto index = StatusItemWindowFrameIndex::captureFromWindowServer(windowServer, screens);
    const auto axFrame = fixture.desktop->statusItemFrame("clock");
    ASSERT_TRUE(axFrame.has_value());
    // The clock's frame is its accessibility frame flipped within a screen 982 points high.
    EXPECT_EQ(index.frame("clock", std::nullopt),
              ScreenCoordinateConverter::axRectToCocoa(*axFrame, 982));
    // The Cocoa y is 982 minus Y 0 minus height 24, which gives 958. The lowercase name still
    // finds the owner Truncated layer.
    EXPECT_EQ(index.frame("truncated layer", std::nullopt), (CGRect{200, 958, 30, 24}));
}

// The index passes over other layers' windows before reading them; what it keeps must be what
// the index of every record would keep.
TEST(WindowListCapture, IndexKeepsWhatTheIndexOfEveryRecordKeeps) {
    SimDesktopFixture fixture({SimDesktopFixture::item("clock", "none", 0)},
                              {
                                  window("Status", 25, bounds(100, 24)),
                                  window("Status", 25.5, bounds(140, 24)),
                                  window("Negative truncation", -25.5, bounds(180, 24)),
                                  window("Menu", 24, bounds(220, 24)),
                                  window("Overlay", 26, bounds(260, 24)),
                                  window("Ordinary", 0, bounds(300, 24)),
                                  window(7, 3, Value()),
                                  window("Huge layer", 1e30, bounds(340, 24)),
                                  window("Status", 25, Value()),
                              });
    auto& windowServer = fixture.desktop->windowServer();
    const std::vector<ScreenSnapshot> screens{
        {"Built-in", {0, 0, 1512, 982}, {}, {}, {0, 950, 656, 32}, {856, 950, 656, 32}}};
    const auto every =
        StatusItemWindowFrameIndex::make(StatusItemWindowFrameIndex::captureWindowRecords(
                                             windowServer, platform::kCGWindowListOptionAll),
                                         screens);
    const auto index = StatusItemWindowFrameIndex::captureFromWindowServer(windowServer, screens);
    EXPECT_EQ(index, every);
    EXPECT_EQ(index.matchingOwners("status").size(), 1U);
    // With a hint equal to the 25.5-layer window's rect, that rect comes back unchanged, so that
    // window was kept as a status-layer window.
    EXPECT_EQ(index.frame("status", CGRect{140, 958, 30, 24}), (CGRect{140, 958, 30, 24}));
    EXPECT_TRUE(index.matchingOwners("menu").empty());
    // Layer 24, and -25.5 cut to -25, are not the status layer, so neither of these owners
    // matches.
    EXPECT_TRUE(index.matchingOwners("negative truncation").empty());
}

TEST(WindowListCapture, OpenedMenuShowsAsNewOwnerWindow) {
    SimDesktopFixture fixture({SimDesktopFixture::item("clock", "none", 0)});
    auto& windowServer = fixture.desktop->windowServer();
    const std::vector<ScreenSnapshot> screens{{"Built-in", {0, 0, 1512, 982}, {}, {}, {}, {}}};
    const auto before = StatusItemWindowFrameIndex::captureOnScreenWindowRecords(windowServer);
    fixture.press("clock");
    const auto after = StatusItemWindowFrameIndex::captureOnScreenWindowRecords(windowServer);
    // No other source gave evidence (none), so the opened menu can only show in the window-server
    // difference: one Clock window at layer 101 that was absent before the press.
    const auto observation = MenuOpenObservationDetector::observe(
        "Clock", "clock", MenuOpenEvidenceSource::none, before, after, screens);
    EXPECT_TRUE(observation.observedOpen);
    EXPECT_EQ(observation.evidenceSource, MenuOpenEvidenceSource::windowServerDiff);
    EXPECT_EQ(observation.matchingWindowCountBefore, 0);
    EXPECT_EQ(observation.newWindowCount, 1);
    EXPECT_TRUE(observation.evidence.starts_with("owner=Clock layer=101 ")) << observation.evidence;
}

} // namespace
