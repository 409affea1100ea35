#pragma once

#include "Parlowen/Items/AXMenuBarItemRecord.h"
#include "ui/QuickOpenPanel/AppIconCache.h"

#include <QString>

#include <optional>

// Everything a row shows of its item, worked out from the item, the stores, the recording and
// the row's pixel ratio: two rows of equal content look the same, so a rescan that leaves it
// equal fills nothing.
struct OverflowRowContent {
    QString title;
    QString subtitle;
    QelCore::VisibilityClassification classification = QelCore::VisibilityClassification::unknown;
    bool isFavorite = false;
    // The formatted chord of the item's per-app shortcut, when it has one.
    std::optional<QString> shortcutText;
    bool isHotKeyRecording = false;
    bool isVisualHighlight = false;
    AppIconKey icon;
    // What the icon and the symbols are drawn for: after the window moved to a screen of another
    // ratio, the next scan fills the row again instead of leaving them blurred.
    qreal devicePixelRatio = 1;

    static OverflowRowContent make(const Parlowen::AXMenuBarItemRecord& item, bool isFavorite,
                                   const std::optional<QString>& shortcutText,
                                   bool isHotKeyRecording, bool diagnosticLabelsEnabled,
                                   qreal devicePixelRatio);
    bool operator==(const OverflowRowContent&) const = default;
};
