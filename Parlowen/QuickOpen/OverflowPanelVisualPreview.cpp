/*
 * Builds a fixed ScanSnapshot for preview rendering: one notched sample screen and four records
 * taken from one of two static tables, chosen by hiddenItems. makeRecord turns each table row into
 * a record owned by this process. It tags the record with notes that hasNote later reads back to
 * tell sample rows and the highlighted row.
 */
#include "Parlowen/QuickOpen/OverflowPanelVisualPreview.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <span>

namespace Parlowen::OverflowPanelVisualPreviewData {

namespace {

using QelCore::VisibilityClassification;

struct SampleItem {
    const char* appName;
    platform::CGRect frame;
    VisibilityClassification classification;
    const char* subtitle;
    bool highlighted;
};

AXMenuBarItemRecord makeRecord(const SampleItem& sample) {
    // Every record carries this process's pid, both as its pid and in its element.
    const pid_t pid = getpid();
    AXMenuBarItemRecord item;
    // A fresh random id each call, so records of two snapshots never share ids.
    item.id = UUID::random();
    item.appName = sample.appName;
    item.pid = pid;
    item.title = sample.appName;
    item.role = "AXMenuBarItem";
    item.subrole = "";
    item.position = platform::CGPoint{sample.frame.origin.x, sample.frame.origin.y};
    item.size = sample.frame.size;
    item.frame = sample.frame;
    item.actions = {"AXPress"};
    item.sourceHint = QelCore::FixtureMenuBarItemSourceHint::menuExtra;
    item.classification = sample.classification;
    item.isStatusCandidate = true;
    item.screenID = "visual-main";
    item.element = platform::AXUIElement(pid, 0);
    // Example: the Tailscale row gets the sample note and "subtitle:VPN status", then the
    // highlight note, because it is the only row with highlighted set.
    item.notes = {std::string(sampleNote), std::string("subtitle:") + sample.subtitle};
    if (sample.highlighted) {
        item.notes.emplace_back(highlightNote);
    }
    return item;
}

} // namespace

bool hasNote(const AXMenuBarItemRecord& item, std::string_view note) {
    return std::find(item.notes.begin(), item.notes.end(), note) != item.notes.end();
}

ScanSnapshot makeVisualPreviewSnapshot(bool hiddenItems) {
    using enum VisibilityClassification;
    // Frames are origin x, origin y, width and height.
    static const SampleItem withHidden[] = {
        {"Tailscale", {692, 7, 26, 22}, hiddenBehindNotch, "VPN status", true},
        {"1Password", {722, 7, 26, 22}, hiddenBehindNotch, "Password manager", false},
        {"Dropbox", {1022, 7, 26, 22}, pushedOffscreen, "Sync status", false},
        {"Memory Monitor", {1240, 7, 34, 22}, visible, "Visible now", false},
    };
    static const SampleItem allVisible[] = {
        {"Tailscale", {1120, 7, 30, 22}, visible, "VPN status", false},
        {"1Password", {1162, 7, 26, 22}, visible, "Password manager", false},
        {"Dropbox", {1200, 7, 28, 22}, visible, "Sync status", false},
        {"Google Drive", {1240, 7, 28, 22}, visible, "Cloud storage", false},
    };

    ScanSnapshot snapshot;
    snapshot.screens.push_back(QelCore::ScreenSnapshot{
        "visual-main",
        {0, 0, 1512, 982},
        {0, 28, 1512, 954},
        {74, 0, 0, 0},
        {0, 0, 684, 74},
        {828, 0, 684, 74},
    });
    // A fixed wall time, the same on every call, rather than the current time.
    snapshot.scanStartedAt = platform::WallTime(
        std::chrono::duration_cast<platform::Duration>(std::chrono::seconds(1'800'000'000)));
    snapshot.summary = "visual snapshot";
    // std::span views the chosen static table without copying it.
    for (const auto& sample : hiddenItems ? std::span(withHidden) : std::span(allVisible)) {
        snapshot.items.push_back(makeRecord(sample));
    }
    return snapshot;
}

} // namespace Parlowen::OverflowPanelVisualPreviewData
