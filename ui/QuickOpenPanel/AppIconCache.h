#pragma once

#include "Parlowen/Items/AXMenuBarItemRecord.h"

#include <QPixmap>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {
class Workspace;
} // namespace platform

// Which icon a row shows: the initials of its app, or its running application's icon.
struct AppIconKey {
    std::string appName;
    std::int32_t pid = 0;
    // Sample rows draw the initials even when the process has an icon.
    bool initialsOnly = false;

    static AppIconKey of(const Parlowen::AXMenuBarItemRecord& item);
    auto operator<=>(const AppIconKey&) const = default;
};

// The icons of the panel's rows, each drawn once per app and device pixel ratio: the initials
// icon, or the application's icon scaled down and rounded. An icon stays while its app is
// listed; at most `capacity` are kept, the least recently shown going first. Main thread only.
class AppIconCache {
public:
    static constexpr std::size_t capacity = 128;

    explicit AppIconCache(platform::Workspace* workspace) : workspace(workspace) {}

    // The icon of the item's row, drawn now unless kept from before.
    QPixmap icon(const Parlowen::AXMenuBarItemRecord& item, qreal devicePixelRatio);
    // Forgets the icons of apps that `listed` no longer holds.
    void retainOnly(const std::vector<Parlowen::AXMenuBarItemRecord>& listed);

    std::size_t size() const { return icons.size(); }
    // Icons drawn by this cache since it was made.
    std::uint64_t drawnCount() const { return drawn; }

    // A row's icon drawn afresh: the initials for sample rows and for a null `appIcon`, else
    // `appIcon` centred in the icon square and clipped to its rounded corners.
    static QPixmap draw(const Parlowen::AXMenuBarItemRecord& item, const QPixmap& appIcon,
                        qreal devicePixelRatio);

private:
    struct Entry {
        QPixmap icon;
        std::uint64_t lastUse = 0;
    };

    void evictLeastRecentlyUsed();

    platform::Workspace* workspace;
    std::map<std::pair<AppIconKey, qreal>, Entry> icons;
    std::uint64_t uses = 0;
    std::uint64_t drawn = 0;
};
