// Recording per-app shortcuts: the setup list, a row's recording, and saving a chord with its
// conflicts and diagnostic events.
#include "ui/QuickOpenPanel/OverflowPanelController.h"

#include "Parlowen/Hotkeys/HotKeyFormatter.h"
#include "Parlowen/Hotkeys/HotKeyRegistrationValidator.h"
#include "Parlowen/Hotkeys/PerAppHotKeyResolver.h"
#include "Parlowen/Hotkeys/PerAppHotKeySetupTelemetry.h"
#include "Parlowen/Hotkeys/PerAppHotKeyStore.h"
#include "Parlowen/Items/MenuBarItemStableIdentity.h"
#include "Parlowen/Settings/L10n.h"
#include "platform/qt/MacKeyEvent.h"
#include "ui/QuickOpenPanel/OverflowPanelView.h"
#include "ui/QuickOpenPanel/OverflowRowHotKeyButton.h"
#include "ui/QuickOpenPanel/PanelKeyboardTableView.h"
#include "ui/QuickOpenPanel/PanelScopeControl.h"

#include <QLineEdit>

using namespace Parlowen;

namespace {

// Used both for a conflict found before the save and for one the store reports while saving; the
// chord is formatted from its key code and modifier flags, and the holder is named by the other
// binding's display name.
std::string conflictMessage(const PerAppHotKeyShortcut& shortcut,
                            const PerAppHotKeyBinding& existing) {
    return L10n::format(
        L10n::string("quick_open.hotkey.conflict", "%@ is already assigned to %@"),
        {HotKeyFormatter::format(shortcut.keyCode, shortcut.modifierFlags), existing.displayName});
}

// Built from the binding the store returns, so the chord and the name shown are the ones actually
// saved.
std::string savedMessage(const PerAppHotKeyBinding& binding) {
    return L10n::format(
        L10n::string("quick_open.hotkey.saved", "Shortcut %@ saved for %@"),
        {HotKeyFormatter::format(binding.shortcut.keyCode, binding.shortcut.modifierFlags),
         binding.displayName});
}

// Shared by the store's invalid-shortcut answer and by a replacement the store does not save.
std::string invalidMessage() {
    return L10n::string("quick_open.hotkey.invalid",
                        "Use Command, Option, Control, or Shift with a key");
}

} // namespace

// The order matters: `view()` builds the view before the scope control is touched, and
// `resetShortcutSetup` clears an earlier recording, conflict and setup before the new setup is
// stored. The scope is forced to all-right-side and the query cleared, so every app is listed
// whatever the user last chose.
void OverflowPanelController::beginShortcutSetup(PerAppHotKeySetupSource source,
                                                 std::optional<AXMenuBarItemRecord> fixedItem,
                                                 std::function<void()> onSaved) {
    auto& panel = view();
    resetShortcutSetup();
    // The recordings this setup starts and its setup-opened event carry the setup's source,
    // converted to the telemetry source.
    captureSource = telemetrySource(source);
    presentationContext = OverflowPanelPresentationContext::shortcutSetup;
    shortcutSetup = ShortcutSetup{source, fixedItem, std::move(onSaved)};
    scope = OverflowPanelScope::allRightSide;
    panel.scopeControl->selectedScope = scope;
    panel.scopeControl->update();
    clearSearchQuery();
    // The list stands behind the permission state as in every showing, so it is read afresh.
    followLatestSnapshot();
    panel.resize(OverflowPanelView::panelWidth, OverflowPanelView::panelHeight);
    // With a fixed item, its row is selected by its version-2 identity; without one, `rerender`
    // gets no key to select.
    rerender(fixedItem ? std::optional(identityKey(*fixedItem)) : std::nullopt);
    reportPerAppHotKeySetupOpened(captureSource);
    // Recording starts only after `rerender`, so the fixed item's row is already listed and
    // `selectRowOfItem` can find it.
    if (fixedItem) {
        beginPerAppHotKeyCapture(*fixedItem, captureSource);
    }
}

// Both the setup context and the stored setup are needed; in any other case recordings count as
// started from a row. A cancelled recording falls back to this source.
PerAppHotKeyTelemetrySource OverflowPanelController::captureSourceForPresentation() const {
    return presentationContext == OverflowPanelPresentationContext::shortcutSetup && shortcutSetup
               ? telemetrySource(shortcutSetup->source)
               : PerAppHotKeyTelemetrySource::quickOpenRow;
}

// If the item is not listed (-1), nothing scrolls but the recording still starts. A pending
// conflict is dropped, and the start time is stamped for the save events. The row styles and the
// footer are refreshed so the recording state shows.
void OverflowPanelController::beginPerAppHotKeyCapture(const AXMenuBarItemRecord& item,
                                                       PerAppHotKeyTelemetrySource source) {
    auto& panel = view();
    if (const int row = selectRowOfItem(item); row >= 0) {
        panel.tableView->scrollRowToVisible(row);
    }
    pendingConflict.reset();
    captureItem = item;
    captureSource = source;
    captureStartedAt = dependencies.now();
    reportPerAppHotKeyRecordingStarted(item, source);
    refreshVisibleRowSelectionStyles();
    renderFooter();
}

// Items are compared by identity key, not as whole records, so the same item still matches after a
// rescan changes its record.
bool OverflowPanelController::isRecordingHotKey(const AXMenuBarItemRecord& item) const {
    return captureItem && identityKey(*captureItem) == identityKey(item);
}

// Returns false when nothing records or the key has no modifier, so the panel's own keyboard
// handling takes it.
bool OverflowPanelController::handleHotKeyCaptureKey(const platform::qt::MacKeyEvent& event) {
    if (!captureItem) {
        return false;
    }
    const auto chord = OverflowRowHotKeyButton::chord(event);
    if (!chord) {
        // Bare keys stay the panel's: Escape cancels, arrows move, Command-W closes.
        return false;
    }
    // Whatever control of the window holds focus loses it before the chord is tried.
    if (panelView) {
        if (QWidget* focused = panelView->window()->focusWidget()) {
            focused->clearFocus();
        }
    }
    // A copy is needed: `assignPerAppHotKey` resets `captureItem`, and a reference into it would
    // then dangle.
    const AXMenuBarItemRecord item = *captureItem;
    assignPerAppHotKey(item, chord->keyCode, chord->carbonModifiers);
    return true;
}

// Without a registry every chord is refused, except the one the item already holds. For example,
// an item bound to a chord records that same chord again: the answer is true without asking the
// registry.
bool OverflowPanelController::canRegister(const AXMenuBarItemRecord& item,
                                          const PerAppHotKeyShortcut& shortcut) const {
    // The item's own chord is registered by this program, so the system would refuse it; the
    // item may take it again.
    if (const auto own = dependencies.perAppHotKeyStore->binding(item);
        own && own->shortcut == shortcut) {
        return true;
    }
    return dependencies.hotKeyRegistry &&
           HotKeyRegistrationValidator::canRegister(*dependencies.hotKeyRegistry, shortcut.keyCode,
                                                    shortcut.modifierFlags);
}

void OverflowPanelController::assignPerAppHotKey(const AXMenuBarItemRecord& item,
                                                 std::uint32_t keyCode,
                                                 std::uint32_t modifierFlags) {
    using enum PerAppHotKeyTelemetrySaveResult;
    const PerAppHotKeyShortcut shortcut{keyCode, modifierFlags};
    // The source and the start time are copied first, because the steps below reset the capture
    // state they come from.
    const auto source = captureSource;
    const auto startedAt = captureStartedAt;
    pendingConflict.reset();
    auto& store = *dependencies.perAppHotKeyStore;

    // A chord held by another item keeps `captureItem` set. The conflict waits for the footer's
    // Replace or Choose another, and the next recorded chord is tried at once.
    if (auto existing = store.conflict(shortcut, item)) {
        // Recording goes on: the next chord is tried at once.
        pendingConflict = PendingPerAppHotKeyConflict{item, *existing, shortcut, source};
        recordHotKeyFeedback(item, false, conflictMessage(shortcut, *existing));
        reportPerAppHotKeySaveResult(item, source, internalConflict, shortcut,
                                     targetBundleID(*existing), startedAt);
        rerender(identityKey(item));
        return;
    }
    // From here on the recording has ended whatever the outcome, so a refused or invalid chord
    // needs a new recording.
    captureItem.reset();
    captureStartedAt.reset();
    // The registry is asked before the store, so a chord the system refuses is never stored.
    if (!canRegister(item, shortcut)) {
        reportPerAppHotKeySaveResult(item, source, systemUnavailable, shortcut, std::nullopt,
                                     startedAt);
        recordHotKeyFeedback(
            item, false,
            L10n::string("quick_open.hotkey.unavailable", "Shortcut unavailable. Try another"));
    } else {
        // Even after the checks above, the store may still answer with a conflict or an invalid
        // shortcut.
        const auto result = store.assign(item, keyCode, modifierFlags, dependencies.now());
        switch (result.kind) {
        case PerAppHotKeyAssignmentResult::Kind::saved:
            reportPerAppHotKeySaveResult(item, source, saved, shortcut, std::nullopt, startedAt);
            recordHotKeyFeedback(item, true, savedMessage(*result.binding));
            completePerAppHotKeySave();
            break;
        // A conflict reported by the store does not set `pendingConflict`, so no Replace is
        // offered for it.
        case PerAppHotKeyAssignmentResult::Kind::conflict:
            reportPerAppHotKeySaveResult(item, source, internalConflict, shortcut,
                                         targetBundleID(*result.binding), startedAt);
            recordHotKeyFeedback(item, false, conflictMessage(shortcut, *result.binding));
            break;
        case PerAppHotKeyAssignmentResult::Kind::invalidShortcut:
            reportPerAppHotKeySaveResult(item, source, invalid, shortcut, std::nullopt, startedAt);
            recordHotKeyFeedback(item, false, invalidMessage());
            break;
        }
    }
    // Rerendering with the item's key keeps its row selected after the list refreshes.
    rerender(identityKey(item));
}

// The conflict is copied before it is reset, and the recording ends whichever way the store
// answers. Any answer other than saved is reported and shown as invalid. The conflict target in
// the event is the app that loses the chord.
void OverflowPanelController::replacePendingHotKeyConflict() {
    if (!pendingConflict) {
        return;
    }
    const PendingPerAppHotKeyConflict conflict = *pendingConflict;
    const auto startedAt = captureStartedAt;
    pendingConflict.reset();
    captureItem.reset();
    captureStartedAt.reset();
    const auto result = dependencies.perAppHotKeyStore->assignReplacingShortcut(
        conflict.targetItem, conflict.shortcut.keyCode, conflict.shortcut.modifierFlags,
        dependencies.now());
    if (result.kind == PerAppHotKeyAssignmentResult::Kind::saved) {
        reportPerAppHotKeySaveResult(conflict.targetItem, conflict.source,
                                     PerAppHotKeyTelemetrySaveResult::replaced, conflict.shortcut,
                                     targetBundleID(conflict.existing), startedAt);
        recordHotKeyFeedback(conflict.targetItem, true, savedMessage(*result.binding));
        completePerAppHotKeySave();
    } else {
        reportPerAppHotKeySaveResult(conflict.targetItem, conflict.source,
                                     PerAppHotKeyTelemetrySaveResult::invalid, conflict.shortcut,
                                     std::nullopt, startedAt);
        recordHotKeyFeedback(conflict.targetItem, false, invalidMessage());
    }
    rerender(identityKey(conflict.targetItem));
}

// Recording starts again for the same item and source, with a new start time and a new
// recording-started event.
void OverflowPanelController::chooseAnotherHotKeyShortcut() {
    if (!pendingConflict) {
        return;
    }
    const PendingPerAppHotKeyConflict conflict = *pendingConflict;
    pendingConflict.reset();
    beginPerAppHotKeyCapture(conflict.targetItem, conflict.source);
}

// With no recording, a leftover conflict is still dropped, and false lets Escape go to the panel.
// A cancel during a conflict reports the chord the conflict held; otherwise it reports no chord.
bool OverflowPanelController::cancelActivePerAppHotKeyCapture() {
    if (!captureItem) {
        pendingConflict.reset();
        return false;
    }
    const AXMenuBarItemRecord item = *captureItem;
    const auto source = captureSource;
    const auto startedAt = captureStartedAt;
    std::optional<PerAppHotKeyShortcut> pendingChord;
    if (pendingConflict) {
        pendingChord = pendingConflict->shortcut;
    }
    captureItem.reset();
    // The source falls back to the presentation's, so a later row recording outside setup does not
    // inherit the cancelled one's source.
    captureSource = captureSourceForPresentation();
    captureStartedAt.reset();
    pendingConflict.reset();
    reportPerAppHotKeySaveResult(item, source, PerAppHotKeyTelemetrySaveResult::canceled,
                                 pendingChord, std::nullopt, startedAt);
    // This removes a conflict or failure message left by the cancelled recording.
    clearActionFeedback();
    rerender(identityKey(item));
    // The shortcut button that started the recording must not keep the keys: a later chord
    // would become a shortcut nobody asked for.
    if (panelView && panelView->isVisible()) {
        focusSearchFieldForKeyboard();
    }
    return true;
}

// The bindings-changed callback always runs first. Outside the setup list the panel stays open; in
// the setup, `onSaved` runs before the window closes.
void OverflowPanelController::completePerAppHotKeySave() {
    if (auto changed = onPerAppHotKeyBindingsChanged) {
        changed();
    }
    if (presentationContext != OverflowPanelPresentationContext::shortcutSetup) {
        return;
    }
    // The callback is copied, so it stays callable even if it or the close resets `shortcutSetup`.
    const auto onSaved = shortcutSetup ? shortcutSetup->onSaved : nullptr;
    if (onSaved) {
        onSaved();
    }
    closeCurrentPresentation();
}

// Hotkey results go through the action-feedback path, so they show and expire like an open's
// feedback. A save maps to the action-sent outcome and anything else to failed, under the app's
// name.
void OverflowPanelController::recordHotKeyFeedback(const AXMenuBarItemRecord& item, bool saved,
                                                   const std::string& message) {
    recordActionFeedback(
        {item.appName, saved ? QuickOpenActionOutcome::actionSent : QuickOpenActionOutcome::failed,
         message, false, QelCore::MenuKeyboardNavigability::unknown});
}

// Gives none without a scan, or when the binding's item is not in it.
std::optional<std::string>
OverflowPanelController::targetBundleID(const PerAppHotKeyBinding& binding) const {
    if (!snapshot) {
        return std::nullopt;
    }
    const auto item = PerAppHotKeyResolver::item(binding, snapshot->items);
    return item ? item->bundleIdentifier : std::nullopt;
}

// Every stored binding is resolved against the latest scan's items, or against an empty list when
// there is no scan. Only resolutions marked stale are counted.
std::int64_t OverflowPanelController::notSeenBindingCount() const {
    static const std::vector<AXMenuBarItemRecord> noItems;
    const auto resolutions = PerAppHotKeyResolver::resolve(
        dependencies.perAppHotKeyStore->bindings(), snapshot ? snapshot->items : noItems);
    return std::count_if(resolutions.begin(), resolutions.end(), [](const auto& resolution) {
        return resolution.state == PerAppHotKeyResolutionState::stale;
    });
}

// MARK: diagnostic events

void OverflowPanelController::reportPerAppHotKeySetupOpened(PerAppHotKeyTelemetrySource source) {
    // Each report returns early when no reporter is set, so no event is built.
    if (!dependencies.diagnosticTelemetryReporter) {
        return;
    }
    // This uses the setup list's scope over the latest scan. `beginShortcutSetup` clears the query
    // before reporting, so the query does not shrink the count. Without a scan, the shown rows are
    // counted instead.
    const auto visible =
        snapshot ? filtered(snapshot->items, OverflowPanelScope::allRightSide).size() : rows.size();
    dependencies.diagnosticTelemetryReporter(PerAppHotKeySetupTelemetry::setupOpened(
        {source, dependencies.appVersion, dependencies.appBundleID},
        static_cast<std::int64_t>(visible), notSeenBindingCount()));
}

void OverflowPanelController::reportPerAppHotKeyRecordingStarted(
    const AXMenuBarItemRecord& item, PerAppHotKeyTelemetrySource source) {
    if (!dependencies.diagnosticTelemetryReporter) {
        return;
    }
    // Trust is read afresh for each event and counts as false without a checker; it also reports
    // whether the item held a binding before this recording.
    dependencies.diagnosticTelemetryReporter(PerAppHotKeySetupTelemetry::recordingStarted(
        {source, dependencies.appVersion, dependencies.appBundleID}, item,
        dependencies.accessibilityTrustChecker && dependencies.accessibilityTrustChecker(),
        dependencies.perAppHotKeyStore->binding(item).has_value()));
}

void OverflowPanelController::reportPerAppHotKeySaveResult(
    const AXMenuBarItemRecord& item, PerAppHotKeyTelemetrySource source,
    PerAppHotKeyTelemetrySaveResult result, const std::optional<PerAppHotKeyShortcut>& shortcut,
    const std::optional<std::string>& conflictTargetAppBundleID,
    const std::optional<Date>& startedAt) {
    if (!dependencies.diagnosticTelemetryReporter) {
        return;
    }
    // The event carries the recording's start time, or none, together with the current time.
    dependencies.diagnosticTelemetryReporter(PerAppHotKeySetupTelemetry::saveResult(
        {source, dependencies.appVersion, dependencies.appBundleID}, item,
        dependencies.accessibilityTrustChecker && dependencies.accessibilityTrustChecker(),
        {result, shortcut, conflictTargetAppBundleID, startedAt, dependencies.now()}));
}
