/*
 * Gathers everything a row shows of a menu bar item into one comparable value: title and subtitle
 * come from the copy helpers, while the other fields are copied from the inputs or read off the
 * item. The shortcut is passed to the subtitle as a std::string and kept as the original QString
 * for drawing.
 */
#include "ui/QuickOpenPanel/OverflowRowContent.h"

#include "Parlowen/QuickOpen/OverflowPanelCopy.h"
#include "Parlowen/QuickOpen/OverflowPanelVisualPreview.h"

using namespace Parlowen;

OverflowRowContent OverflowRowContent::make(const AXMenuBarItemRecord& item, bool isFavorite,
                                            const std::optional<QString>& shortcutText,
                                            bool isHotKeyRecording, bool diagnosticLabelsEnabled,
                                            qreal devicePixelRatio) {
    std::optional<std::string> shortcut;
    // An absent shortcut stays absent, so the subtitle helper receives nullopt rather than an
    // empty string.
    if (shortcutText) {
        shortcut = shortcutText->toStdString();
    }
    OverflowRowContent content;
    content.title = QString::fromStdString(OverflowPanelCopy::rowTitle(item));
    content.subtitle = QString::fromStdString(
        OverflowPanelCopy::rowSubtitle(item, diagnosticLabelsEnabled, isFavorite, shortcut));
    content.classification = item.classification;
    content.isFavorite = isFavorite;
    content.shortcutText = shortcutText;
    content.isHotKeyRecording = isHotKeyRecording;
    // The highlight flag is set only when the item carries the preview's highlight note.
    content.isVisualHighlight = OverflowPanelVisualPreviewData::hasNote(
        item, OverflowPanelVisualPreviewData::highlightNote);
    content.icon = AppIconKey::of(item);
    content.devicePixelRatio = devicePixelRatio;
    return content;
}
