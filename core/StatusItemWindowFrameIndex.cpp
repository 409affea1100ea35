/*
 * Locates an application's status-bar items on screen from the window server's window list. make
 * keeps only status-layer windows that fit within the height limit and whose top lies on a
 * display's top edge. It converts their bounds to Cocoa coordinates and groups them by owner name.
 * The constructor merges owners whose names normalize alike and orders their positions by name.
 * For each owner it also keeps the frames sorted by centre and the rightmost frame. frame then
 * gathers the owners whose normalized names are prefixes or extensions of the app's name, and
 * returns either their rightmost frame or the one whose centre lies nearest an Accessibility
 * frame.
 */
#include "core/StatusItemWindowFrameIndex.h"

#include "core/ScreenCoordinateConverter.h"
#include "core/TextFolding.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace QelCore {

namespace {

// The lowest height limit, used when no display reports a taller auxiliary top area.
constexpr CGFloat defaultStatusWindowHeightLimit = 44;
// Added to the tallest auxiliary top area: an area 38 points tall gives a limit of 46.
constexpr CGFloat auxiliaryAreaHeightAllowance = 8;
// How far a status window's top edge may lie from a display's top edge.
constexpr CGFloat topEdgeTolerance = 1;

// A window-list number: integers and floating-point numbers alike; anything else is none.
std::optional<double> readNumber(const platform::Value* value) {
    return value == nullptr ? std::nullopt : value->number();
}

// The layer truncated toward zero; none when it is not a finite number within 64-bit range.
std::optional<std::int64_t> readLayer(const platform::Value* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    // An integer value is taken as it is; only floating-point values are truncated, so 25.9 gives
    // 25 and -3.7 gives -3.
    if (const auto integer = value->integer()) {
        return integer;
    }
    const auto number = value->number();
    // 2^63 is exactly representable; every double below it truncates into range.
    constexpr double limit = 9223372036854775808.0;
    if (!number || !std::isfinite(*number) || *number >= limit || *number < -limit) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::trunc(*number));
}

std::optional<CGRect> readBounds(const platform::Value* value) {
    // Bounds must be a dictionary with numeric X, Y, Width and Height; a missing or non-numeric
    // key, or a non-finite rectangle, drops the window.
    if (value == nullptr || value->dictionary() == nullptr) {
        return std::nullopt;
    }
    const auto x = readNumber(value->find("X"));
    const auto y = readNumber(value->find("Y"));
    const auto width = readNumber(value->find("Width"));
    const auto height = readNumber(value->find("Height"));
    if (!x || !y || !width || !height) {
        return std::nullopt;
    }
    const CGRect bounds{*x, *y, *width, *height};
    return bounds.isFinite() ? std::optional<CGRect>(bounds) : std::nullopt;
}

// The window's record; none when it has no usable owner, layer or bounds, or when `onlyLayer`
// is given and the window lies on another layer (then its owner and bounds are not read).
std::optional<StatusItemWindowFrameIndex::WindowRecord>
readRecord(const platform::Value& window, std::optional<std::int64_t> onlyLayer) {
    const auto layer = readLayer(window.find(platform::kCGWindowLayer));
    if (!layer || (onlyLayer && *layer != *onlyLayer)) {
        return std::nullopt;
    }
    const platform::Value* owner = window.find(platform::kCGWindowOwnerName);
    const std::string* ownerName = owner == nullptr ? nullptr : owner->string();
    // A window with no owner string is dropped, since frames are found only by owner.
    if (ownerName == nullptr) {
        return std::nullopt;
    }
    const auto bounds = readBounds(window.find(platform::kCGWindowBounds));
    if (!bounds) {
        return std::nullopt;
    }
    return StatusItemWindowFrameIndex::WindowRecord{*ownerName, *layer, *bounds};
}

std::vector<StatusItemWindowFrameIndex::WindowRecord>
readWindowRecords(platform::WindowServer& windowServer, platform::CGWindowListOption options,
                  std::optional<std::int64_t> onlyLayer) {
    const platform::Value info = windowServer.copyWindowInfo(options, platform::kCGNullWindowID);
    const platform::Value::List* windows = info.list();
    // One entry that is not a dictionary discards the whole list, giving no records at all, rather
    // than skipping that entry.
    if (windows == nullptr ||
        std::any_of(windows->begin(), windows->end(),
                    [](const platform::Value& window) { return window.dictionary() == nullptr; })) {
        return {};
    }
    std::vector<StatusItemWindowFrameIndex::WindowRecord> records;
    records.reserve(windows->size());
    // Records keep the window list's order, which grouping and tie-breaking later carry forward.
    for (const auto& window : *windows) {
        if (auto record = readRecord(window, onlyLayer)) {
            records.push_back(std::move(*record));
        }
    }
    return records;
}

} // namespace

StatusItemWindowFrameIndex
StatusItemWindowFrameIndex::captureFromWindowServer(platform::WindowServer& windowServer,
                                                    const std::vector<ScreenSnapshot>& screens) {
    // The index keeps status windows only, so the other windows' records are never made: most
    // of the list belongs to ordinary windows, menus and the desktop.
    return make(
        readWindowRecords(windowServer, platform::kCGWindowListOptionAll, statusWindowLayer),
        screens);
}

std::vector<StatusItemWindowFrameIndex::WindowRecord>
StatusItemWindowFrameIndex::captureWindowRecords(platform::WindowServer& windowServer,
                                                 platform::CGWindowListOption options) {
    // No layer filter: records of windows on any layer, with unreadable windows still dropped.
    return readWindowRecords(windowServer, options, std::nullopt);
}

std::vector<StatusItemWindowFrameIndex::WindowRecord>
StatusItemWindowFrameIndex::captureOnScreenWindowRecords(platform::WindowServer& windowServer) {
    // Only on-screen windows, with desktop elements excluded.
    return captureWindowRecords(windowServer, platform::kCGWindowListOptionOnScreenOnly |
                                                  platform::kCGWindowListExcludeDesktopElements);
}

std::string StatusItemWindowFrameIndex::normalizedOwnerName(std::string_view name) {
    // Lowercased with its whitespace collapsed, so names that differ only in case or spacing fold
    // together.
    return TextFolding::collapsingWhitespace(TextFolding::lowercased(name));
}

bool StatusItemWindowFrameIndex::ownerNamesMatch(std::string_view a, std::string_view b) {
    // An empty name matches nothing; otherwise the shorter name must be a prefix of the longer:
    // "drop" matches "dropbox", "dropbox" matches "dropbox helper", and "dropa" matches neither.
    if (a.empty() || b.empty()) {
        return false;
    }
    return a.size() <= b.size() ? b.starts_with(a) : a.starts_with(b);
}

CGFloat
StatusItemWindowFrameIndex::statusWindowHeightLimit(const std::vector<ScreenSnapshot>& screens) {
    // Starting at zero means negative heights never count, and isfinite skips infinite and NaN
    // ones; with no screens the limit is 44.
    CGFloat tallest = 0;
    for (const auto& screen : screens) {
        for (const CGFloat height :
             {screen.auxiliaryTopLeftArea.height(), screen.auxiliaryTopRightArea.height()}) {
            if (std::isfinite(height)) {
                tallest = std::max(tallest, height);
            }
        }
    }
    const CGFloat limit = tallest + auxiliaryAreaHeightAllowance;
    // E.g. a tallest area of 32 gives 40, below the default, so the limit is 44.
    return limit > defaultStatusWindowHeightLimit ? limit : defaultStatusWindowHeightLimit;
}

StatusItemWindowFrameIndex::StatusItemWindowFrameIndex(
    const std::vector<OwnerFrames>& rawFramesByOwnerName) {
    // Maps each normalized name to its position in framesByOwnerName, so owners keep first-seen
    // order and names that normalize alike pool their frames.
    std::unordered_map<std::string, std::size_t> positions;
    for (const auto& [rawName, frames] : rawFramesByOwnerName) {
        std::string name = normalizedOwnerName(rawName);
        // Names that normalize to nothing are dropped together with their frames.
        if (name.empty()) {
            continue;
        }
        const auto [found, inserted] = positions.try_emplace(name, framesByOwnerName.size());
        if (inserted) {
            framesByOwnerName.push_back({std::move(name), {}});
        }
        auto& stored = framesByOwnerName[found->second].frames;
        stored.insert(stored.end(), frames.begin(), frames.end());
    }
    // ownersInNameOrder holds positions into framesByOwnerName sorted by name, for the prefix
    // searches in matchingOwners; the positions themselves stay in first-seen order.
    ownersInNameOrder.resize(framesByOwnerName.size());
    for (std::size_t position = 0; position < ownersInNameOrder.size(); ++position) {
        ownersInNameOrder[position] = position;
    }
    std::sort(ownersInNameOrder.begin(), ownersInNameOrder.end(),
              [&](std::size_t a, std::size_t b) {
                  return framesByOwnerName[a].ownerName < framesByOwnerName[b].ownerName;
              });
    // placesByOwner runs parallel to framesByOwnerName, one entry per owner at the same position.
    placesByOwner.reserve(framesByOwnerName.size());
    for (const auto& owner : framesByOwnerName) {
        placesByOwner.push_back(placesOf(owner.frames));
    }
}

StatusItemWindowFrameIndex::OwnerPlaces
StatusItemWindowFrameIndex::placesOf(const std::vector<CGRect>& frames) {
    OwnerPlaces places;
    for (std::size_t position = 0; position < frames.size(); ++position) {
        const CGRect& frame = frames[position];
        // The place records the frame's position in the owner's list, through which frame()
        // returns the original rectangle.
        const Place place{frame.midX(), frame.midY(), position};
        if (!frame.isFinite() || !std::isfinite(place.midX) || !std::isfinite(place.midY)) {
            continue;
        }
        places.byCentreX.push_back(place);
        // Strictly greater: among equal left edges the earliest frame stays rightmost.
        if (!places.rightmost || frame.minX() > frames[*places.rightmost].minX()) {
            places.rightmost = position;
        }
    }
    // Stable: equal centres keep list order.
    std::stable_sort(places.byCentreX.begin(), places.byCentreX.end(),
                     [](const Place& a, const Place& b) { return a.midX < b.midX; });
    return places;
}

StatusItemWindowFrameIndex
StatusItemWindowFrameIndex::make(const std::vector<WindowRecord>& records,
                                 const std::vector<ScreenSnapshot>& screens) {
    // Without a primary screen of positive, finite height there is nothing to convert against, so
    // the index is empty.
    const auto primary = ScreenCoordinateConverter::primaryScreen(screens);
    if (!primary) {
        return {};
    }
    const CGFloat primaryHeight = primary->frame.height();
    if (!(primaryHeight > 0) || !std::isfinite(primaryHeight)) {
        return {};
    }
    const CGFloat heightLimit = statusWindowHeightLimit(screens);
    // Each display's top edge in window-server coordinates.
    std::vector<CGFloat> topEdges;
    topEdges.reserve(screens.size());
    for (const auto& screen : screens) {
        // Window-server y runs down from the primary display's top. With a primary 1080 high, a
        // display above it at Cocoa y 1080 to 2520 has its top edge at 1080 - 2520 = -1440.
        topEdges.push_back(primaryHeight - screen.frame.maxY());
    }

    std::vector<OwnerFrames> rawFrames;
    std::unordered_map<std::string_view, std::size_t> positions;
    for (const auto& record : records) {
        const CGRect& bounds = record.bounds;
        // Windows with zero, negative or NaN sizes, and windows taller than the limit, are
        // skipped.
        if (record.layer != statusWindowLayer || !bounds.isFinite() || !(bounds.height() > 0) ||
            bounds.height() > heightLimit || !(bounds.width() > 0)) {
            continue;
        }
        const CGFloat top = bounds.minY();
        // E.g. a window whose top is 0.5 lies on the primary's top edge 0, within the 1-point
        // tolerance.
        const bool inTopStrip = std::any_of(topEdges.begin(), topEdges.end(), [&](CGFloat edge) {
            return std::fabs(top - edge) <= topEdgeTolerance;
        });
        if (!inTopStrip) {
            continue;
        }
        // Grouped by raw owner name here; the keys view strings in records, which outlive the map.
        // The constructor then normalizes the names and merges again.
        const auto [found, inserted] = positions.try_emplace(record.ownerName, rawFrames.size());
        if (inserted) {
            rawFrames.push_back({record.ownerName, {}});
        }
        // Stored in Cocoa coordinates, the space in which frame() compares and returns them.
        rawFrames[found->second].frames.push_back(
            ScreenCoordinateConverter::axRectToCocoa(bounds, primaryHeight));
    }
    return StatusItemWindowFrameIndex(rawFrames);
}

std::vector<std::size_t>
StatusItemWindowFrameIndex::matchingOwners(std::string_view appName) const {
    // Gathers the positions of owners whose normalized name starts with the app's normalized name
    // or is a non-empty prefix of it; an empty name finds none.
    const std::string name = normalizedOwnerName(appName);
    std::vector<std::size_t> found;
    if (name.empty()) {
        return found;
    }
    const auto ownerName = [&](std::size_t position) -> std::string_view {
        return framesByOwnerName[position].ownerName;
    };
    const auto ownerBefore = [&](std::size_t position, std::string_view text) {
        return ownerName(position) < text;
    };
    const auto textBefore = [&](std::string_view text, std::size_t position) {
        return text < ownerName(position);
    };
    // Owners that begin with the name, the name itself included, follow it in name order.
    for (auto at = std::lower_bound(ownersInNameOrder.begin(), ownersInNameOrder.end(), name,
                                    ownerBefore);
         at != ownersInNameOrder.end() && ownerName(*at).starts_with(name); ++at) {
        found.push_back(*at);
    }
    // Owners that the name begins with sort before it. Any such owner at or below `probe` is
    // also a prefix of the greatest owner at or below it, so each step either finds one or
    // shortens the probe to what that owner shares with it.
    std::string_view probe = std::string_view(name).substr(0, name.size() - 1);
    // E.g. with owners "drop", "dropbox" and "dropbox helper" and the name "dropbox", the forward
    // walk finds "dropbox" and "dropbox helper". The probe "dropbo" then finds "drop", and the
    // next probe "dro" has no owner at or below it, which ends the search.
    while (!probe.empty()) {
        const auto above =
            std::upper_bound(ownersInNameOrder.begin(), ownersInNameOrder.end(), probe, textBefore);
        if (above == ownersInNameOrder.begin()) {
            break;
        }
        const std::size_t position = *std::prev(above);
        const std::string_view greatest = ownerName(position);
        if (probe.starts_with(greatest)) {
            found.push_back(position);
            probe = greatest.substr(0, greatest.size() - 1);
        } else {
            // E.g. the probe "dropbo" with the greatest owner "dropa" shortens to "drop", the part
            // they share.
            const auto shared =
                std::mismatch(probe.begin(), probe.end(), greatest.begin(), greatest.end());
            probe = probe.substr(0, static_cast<std::size_t>(shared.first - probe.begin()));
        }
    }
    // Sorted by position, so results follow first-seen order, which frame() uses to break ties.
    std::sort(found.begin(), found.end());
    return found;
}

std::optional<CGRect>
StatusItemWindowFrameIndex::frame(std::string_view appName,
                                  const std::optional<CGRect>& axFrame) const {
    const std::vector<std::size_t> owners = matchingOwners(appName);
    // The answer as (owner, frame) positions; among equals the earlier owner, then frame, wins.
    std::optional<std::pair<std::size_t, std::size_t>> best;
    // Without a usable Accessibility frame, returns the rightmost frame among the matching owners;
    // the earliest owner wins equal left edges.
    if (!axFrame || !axFrame->isFinite()) {
        for (const std::size_t owner : owners) {
            const auto rightmost = placesByOwner[owner].rightmost;
            if (rightmost &&
                (!best || framesByOwnerName[owner].frames[*rightmost].minX() >
                              framesByOwnerName[best->first].frames[best->second].minX())) {
                best = std::pair(owner, *rightmost);
            }
        }
    } else {
        // Distance is the horizontal plus the vertical offset between centres; bestDistance counts
        // only once best is set, and it carries over from one owner to the next, so later owners'
        // walks stop sooner.
        const CGFloat x = axFrame->midX();
        const CGFloat y = axFrame->midY();
        CGFloat bestDistance = 0;
        for (const std::size_t owner : owners) {
            const std::vector<Place>& places = placesByOwner[owner].byCentreX;
            // Walks away from the Accessibility frame's centre on each side until the horizontal
            // distance alone exceeds the best distance found: no frame further out can be nearer.
            const auto visit = [&](const Place& place, CGFloat horizontal) {
                // Equal horizontal distance is still visited, so a tie can go to a lower (owner,
                // frame) pair.
                if (best && horizontal > bestDistance) {
                    return false;
                }
                // E.g. for centre (100, 10) and places at midX 90, 105 and 200, all at midY 10,
                // the place at 105 scores 5. Then 200 (horizontal 100) and 90 (horizontal 10) end
                // their walks unscored, so the frame centred at 105 is returned.
                const CGFloat distance = horizontal + std::fabs(place.midY - y);
                const std::pair candidate(owner, place.frame);
                if (!best || distance < bestDistance ||
                    (distance == bestDistance && candidate < *best)) {
                    best = candidate;
                    bestDistance = distance;
                }
                return true;
            };
            // The first place whose centre is at or right of x; the forward walk goes right from
            // it and the backward walk goes left from the place before it.
            const auto middle = std::lower_bound(
                places.begin(), places.end(), x,
                [](const Place& place, CGFloat value) { return place.midX < value; });
            for (auto at = middle; at != places.end() && visit(*at, at->midX - x); ++at) {
            }
            for (auto at = middle;
                 at != places.begin() && visit(*std::prev(at), x - std::prev(at)->midX); --at) {
            }
        }
    }
    // No matching owner, or none with a finite frame, gives none.
    if (!best) {
        return std::nullopt;
    }
    return framesByOwnerName[best->first].frames[best->second];
}

} // namespace QelCore
