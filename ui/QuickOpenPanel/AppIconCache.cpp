/*
 * Builds the square icon for each panel row and keeps it, keyed by app name, process id, whether
 * the row is a sample row, and device pixel ratio. On a miss, icon asks the workspace for the
 * running application's image, scales it down, and draws it through draw; sample rows and rows
 * without an image get the initials instead. Every hit or insert takes the next value of one use
 * counter. When the map is full, the entry with the smallest stamp goes first. retainOnly drops
 * entries whose name and pid pair is absent from a listing.
 */
#include "ui/QuickOpenPanel/AppIconCache.h"

#include "Parlowen/QuickOpen/OverflowPanelVisualPreview.h"
#include "platform/Workspace.h"
#include "ui/QuickOpenPanel/AppIconImage.h"
#include "ui/QuickOpenPanel/SampleAppIconFactory.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <set>

using Parlowen::AXMenuBarItemRecord;

namespace {

// The app's icon centred in the row's icon square and clipped to its rounded corners.
QPixmap roundedIcon(const QPixmap& icon, qreal devicePixelRatio) {
    constexpr int side = SampleAppIconFactory::iconSize;
    // The backing pixmap is sized in device pixels, rounded up so the logical square is fully
    // covered: a side of 20 at ratio 1.5 gives 30 by 30 pixels, and painting then works in logical
    // units once the ratio is set.
    QPixmap result(qCeil(side * devicePixelRatio), qCeil(side * devicePixelRatio));
    result.setDevicePixelRatio(devicePixelRatio);
    // Starts transparent so corners outside the rounded clip, and margins around a smaller icon,
    // stay see-through.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, side, side), SampleAppIconFactory::iconCornerRadius,
                          SampleAppIconFactory::iconCornerRadius);
    painter.setClipPath(square);
    // A proportionally scaled icon may be narrower or shorter than the square, so it is centred by
    // its logical size: a 20 by 16 icon in a 20 square sits 0 across and 2 down.
    const QSizeF size = icon.deviceIndependentSize();
    painter.drawPixmap(QRectF(QPointF((side - size.width()) / 2, (side - size.height()) / 2), size),
                       icon, QRectF(icon.rect()));
    return result;
}

} // namespace

AppIconKey AppIconKey::of(const AXMenuBarItemRecord& item) {
    // Sample rows set initialsOnly, so they key apart from a real row with the same name and pid.
    return {item.appName, item.pid,
            Parlowen::OverflowPanelVisualPreviewData::hasNote(
                item, Parlowen::OverflowPanelVisualPreviewData::sampleNote)};
}

QPixmap AppIconCache::draw(const AXMenuBarItemRecord& item, const QPixmap& appIcon,
                           qreal devicePixelRatio) {
    // The initials are used for sample rows and when no application image was found.
    if (AppIconKey::of(item).initialsOnly || appIcon.isNull()) {
        return SampleAppIconFactory::icon(QString::fromStdString(item.appName), devicePixelRatio);
    }
    return roundedIcon(appIcon, devicePixelRatio);
}

QPixmap AppIconCache::icon(const AXMenuBarItemRecord& item, qreal devicePixelRatio) {
    // The ratio is part of the key, so one app shown on screens of different ratios gets one entry
    // per ratio.
    auto key = std::pair(AppIconKey::of(item), devicePixelRatio);
    if (const auto found = icons.find(key); found != icons.end()) {
        // Each use takes a fresh, larger stamp, so the smallest lastUse marks the least recently
        // shown icon.
        found->second.lastUse = ++uses;
        return found->second.icon;
    }
    QPixmap appIcon;
    // Initials-only rows and a cache without a workspace skip the lookup, leaving appIcon null so
    // draw falls back to the initials.
    if (!key.first.initialsOnly && workspace) {
        if (const auto image = workspace->iconForApplication(item.pid)) {
            appIcon = AppIconImage::pixmap(*image, SampleAppIconFactory::iconSize, devicePixelRatio,
                                           AppIconImage::Scaling::proportionallyDown);
        }
    }
    QPixmap drawnIcon = draw(item, appIcon, devicePixelRatio);
    ++drawn;
    // Evicting before the insert keeps the map at no more than capacity entries.
    if (icons.size() >= capacity) {
        evictLeastRecentlyUsed();
    }
    icons.emplace(std::move(key), Entry{drawnIcon, ++uses});
    return drawnIcon;
}

void AppIconCache::retainOnly(const std::vector<AXMenuBarItemRecord>& listed) {
    // The string_views point into listed, which outlives this set for the whole call.
    std::set<std::pair<std::string_view, std::int32_t>> apps;
    for (const auto& item : listed) {
        apps.emplace(item.appName, item.pid);
    }
    std::erase_if(icons, [&](const auto& entry) {
        const AppIconKey& key = entry.first.first;
        // Entries match on name and pid only, so every ratio and both initials variants of a
        // listed app are kept.
        return !apps.contains({key.appName, key.pid});
    });
}

void AppIconCache::evictLeastRecentlyUsed() {
    // A linear scan for the smallest stamp; an empty map yields end and nothing is erased.
    const auto oldest =
        std::min_element(icons.begin(), icons.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
    if (oldest != icons.end()) {
        icons.erase(oldest);
    }
}
