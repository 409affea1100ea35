/*
 * Drives the quick-open overflow panel: it holds the latest scan, filters it into rows by scope,
 * search query and the recent and favourite stores, and pushes header, rows, selection and footer
 * into a view built on first use. A scan that arrives while the panel is not shown is stored and
 * marked pending; view() or a later pass through followLatestSnapshot applies it. Each change of
 * query, scope or favourites recomputes rows and calls rerender, which runs its steps in a fixed
 * order. Row callbacks hold a weak pointer and an identity key and look their item up only when
 * they run. A visual preview mode replaces the scan, availability and shortcut with prepared data.
 */
#include "ui/QuickOpenPanel/OverflowPanelController.h"

#include "Parlowen/Hotkeys/HotKeyFormatter.h"
#include "Parlowen/Hotkeys/PerAppHotKeyStore.h"
#include "Parlowen/Items/MenuBarItemStableIdentity.h"
#include "Parlowen/Opening/ActionRunner.h"
#include "Parlowen/Opening/CompatibilityStore.h"
#include "Parlowen/QuickOpen/FavoriteMenuBarItemStore.h"
#include "Parlowen/QuickOpen/OverflowPanelCopy.h"
#include "Parlowen/QuickOpen/OverflowPanelHeader.h"
#include "Parlowen/QuickOpen/OverflowPanelRows.h"
#include "Parlowen/QuickOpen/QuickOpenListPlanner.h"
#include "Parlowen/QuickOpen/RecentMenuBarItemStore.h"
#include "Parlowen/Scanning/AccessibilityTrustProbe.h"
#include "Parlowen/Settings/AppPreferences.h"
#include "Parlowen/Settings/L10n.h"
#include "Parlowen/Status/ScanStatusStore.h"
#include "Parlowen/Telemetry/CrashReporter.h"
#include "Parlowen/Telemetry/QuickOpenTelemetrySampling.h"
#include "platform/PlatformServices.h"
#include "ui/Design/ElidingLabel.h"
#include "ui/Design/TessalineSecondaryButton.h"
#include "ui/QuickOpenPanel/OverflowPanelView.h"
#include "ui/QuickOpenPanel/OverflowRowView.h"
#include "ui/QuickOpenPanel/PanelIconButton.h"
#include "ui/QuickOpenPanel/PanelKeyboardTableView.h"
#include "ui/QuickOpenPanel/PanelKeyboardWindow.h"
#include "ui/QuickOpenPanel/PanelScopeControl.h"
#include "ui/QuickOpenPanel/PanelSearchField.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

using namespace Parlowen;

namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// Matches by stable identity rather than by full record, and the lengths must agree. Equal lists
// let update keep the table and reload only rows whose content changed.
bool sameItemsInOrder(const std::vector<AXMenuBarItemRecord>& shown,
                      const std::vector<AXMenuBarItemRecord>& listed) {
    return std::equal(shown.begin(), shown.end(), listed.begin(), listed.end(),
                      MenuBarItemStableIdentity::same);
}

} // namespace

OverflowPanelController::Dependencies
OverflowPanelController::Dependencies::production(const platform::PlatformServices& services) {
    Dependencies dependencies;
    dependencies.preferences = &AppPreferences::shared();
    dependencies.recentStore = &RecentMenuBarItemStore::shared();
    dependencies.favoriteStore = &FavoriteMenuBarItemStore::shared();
    dependencies.perAppHotKeyStore = &PerAppHotKeyStore::shared();
    // The system clock is cast to platform::Duration precision.
    dependencies.now = [] {
        return std::chrono::time_point_cast<platform::Duration>(std::chrono::system_clock::now());
    };
    // The probe is built once and captured by value; every trust check calls it again.
    dependencies.accessibilityTrustChecker =
        [probe = AccessibilityTrustProbe::live(services.accessibility)] {
            return probe.isTrusted(false);
        };
    dependencies.workspace = &services.workspace;
    dependencies.mainLoop = &services.mainLoop;
    dependencies.compatibilityStore = &CompatibilityStore::shared();
    dependencies.statusStore = &ScanStatusStore::shared();
    // The services struct may be a temporary; the referenced services outlive the panel.
    auto held = std::make_shared<const platform::PlatformServices>(services);
    ActionRunner::LiveSettings settings;
    // True while any top-level widget of the application is visible, read each time the runner
    // asks.
    settings.hasVisibleWindow = [] {
        const auto windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(),
                           [](const QWidget* window) { return window->isVisible(); });
    };
    auto configuration = std::make_shared<const ActionRunner::Configuration>(
        ActionRunner::Configuration::live(*held, settings));
    // held is captured only to keep the copied services alive as long as this callback and the
    // configuration built from them.
    dependencies.actionRunner = [held, configuration](const AXMenuBarItemRecord& item) {
        return ActionRunner::runPreferredActions(item, *configuration);
    };
    dependencies.telemetrySampler =
        QuickOpenTelemetrySampling::sampler(platform::currentProcessEnvironment);
    dependencies.telemetryReporter = [](const QuickOpenTelemetryEvent& event) {
        CrashReporter::shared().captureDiagnosticEvent(event.diagnosticEvent(), std::nullopt);
    };
    dependencies.diagnosticTelemetryReporter = [](const DiagnosticTelemetryEvent& event) {
        CrashReporter::shared().captureDiagnosticEvent(event, std::nullopt);
    };
    // A bundle without a version or identifier falls back to fixed placeholder strings.
    dependencies.appVersion =
        platform::infoString(services.bundle, platform::kCFBundleShortVersionStringKey)
            .value_or("0.0.0");
    dependencies.appBundleID = services.bundle.bundleIdentifier().value_or("unknown");
    return dependencies;
}

std::string OverflowPanelController::identityKey(const AXMenuBarItemRecord& item) {
    return MenuBarItemStableIdentity::of(item).rawValue;
}

// scope starts from the saved panel scope preference.
OverflowPanelController::OverflowPanelController(Dependencies dependencies)
    : dependencies(std::move(dependencies)), scope(this->dependencies.preferences->panelScope()),
      iconCache(this->dependencies.workspace) {}

OverflowPanelController::~OverflowPanelController() {
    ++feedbackGeneration;
    // Cleared before the window closes, so closing it does not call back into a controller that is
    // being destroyed.
    onRescueWindowClosed = nullptr;
    closeRescueWindow();
    if (panelView) {
        // The views go first, while the state their callbacks would read still exists.
        panelView->scopeControl->onChange = nullptr;
        panelView->tableView->populateRow = nullptr;
        panelView->tableView->onSelectionChanged = nullptr;
        panelView->tableView->onRowClick = nullptr;
        panelView.reset();
    }
}

// Built on first use. Callbacks are wired first, then any pending scan is applied, then everything
// is rendered with no selection key, so row 0 is chosen.
OverflowPanelView& OverflowPanelController::view() {
    if (!panelView) {
        panelView = std::make_unique<OverflowPanelView>();
        configureView();
        if (snapshotPending) {
            followLatestSnapshot();
        }
        rerender(std::nullopt);
    }
    return *panelView;
}

void OverflowPanelController::configureView() {
    // The view's callbacks hold a QPointer, so they do nothing once the controller is gone.
    QPointer<OverflowPanelController> weak(this);
    auto& panel = *panelView;
    panel.scopeControl->selectedScope = scope;
    panel.scopeControl->onChange = [weak](OverflowPanelScope scope) {
        if (weak) {
            weak->scopeChanged(scope);
        }
    };
    panel.tableView->populateRow = [weak](OverflowRowView& row, int index) {
        if (weak) {
            weak->populateRow(row, index);
        }
    };
    panel.tableView->onSelectionChanged = [weak] {
        if (weak) {
            weak->tableSelectionChanged();
        }
    };
    panel.tableView->onRowClick = [weak](int row) {
        if (weak) {
            weak->activateRow(row);
        }
    };
    panel.searchField->onQueryChanged = [this](const QString& text) {
        applySearchQuery(text.toStdString());
    };
    // Connections with this as context are dropped when the controller is destroyed.
    connect(panel.emptyActionButton, &QAbstractButton::clicked, this,
            [this] { openAccessibilitySettingsTapped(); });
    connect(panel.refreshButton, &QAbstractButton::clicked, this, [this] {
        // The subtitle changes at once; the next header render replaces it.
        panelView->panelSubtitleLabel->setText(
            qt(L10n::string("panel.refreshing", "Refreshing...")));
        // Copied before the call, so the callback may reset onRequestRefresh while it runs.
        if (auto callback = onRequestRefresh) {
            callback();
        }
    });
    connect(panel.replaceHotKeyButton, &QAbstractButton::clicked, this,
            [this] { replacePendingHotKeyConflict(); });
    connect(panel.chooseAnotherHotKeyButton, &QAbstractButton::clicked, this,
            [this] { chooseAnotherHotKeyShortcut(); });
    connect(panel.settingsButton, &QAbstractButton::clicked, this, [this] {
        if (auto callback = onRequestPreferences) {
            callback();
        }
        closeCurrentPresentation();
    });
}

// MARK: state

void OverflowPanelController::setSnapshot(const ScanSnapshot& scan) {
    // Assigned in place: a scan like the one before reuses the storage of its records.
    snapshot = scan;
    // The cached hidden count belonged to the previous scan.
    hiddenCount.reset();
}

void OverflowPanelController::setSnapshot(std::nullopt_t) {
    snapshot.reset();
    hiddenCount.reset();
}

std::int64_t OverflowPanelController::hiddenItemCount() const {
    // Counted once per scan: every render reads it, and it depends on the scan alone.
    if (!hiddenCount) {
        // Without a scan the count is 0.
        hiddenCount = snapshot ? QuickOpenListPlanner::displayableHiddenCount(snapshot->items,
                                                                              snapshot->screens)
                               : 0;
    }
    return *hiddenCount;
}

void OverflowPanelController::followLatestSnapshot() {
    // The table's selected row is a place in the rows it last showed, and scans it did not see
    // may have put another item there: the selection is restored by identity, else to row 0.
    if (snapshotPending && panelView && panelView->tableView->selectedRow() >= 0) {
        panelView->tableView->deselectAll();
    }
    snapshotPending = false;
    // Accessibility trust is rechecked each time a scan is applied.
    availability = trustedAvailability();
    if (snapshot) {
        rows = filtered(snapshot->items, scope);
        // The cache follows the scan's full item list, not the filtered rows, so icons of apps
        // hidden by scope or search stay.
        iconCache.retainOnly(snapshot->items);
    }
}

OverflowPanelAvailability OverflowPanelController::trustedAvailability() const {
    // A missing checker counts as untrusted.
    return dependencies.accessibilityTrustChecker && dependencies.accessibilityTrustChecker()
               ? OverflowPanelAvailability::available
               : OverflowPanelAvailability::needsAccessibility;
}

void OverflowPanelController::clearSearchQuery() {
    query.clear();
    // Goes through view(), so clearing the query builds the view if it does not exist yet.
    view().searchField->replaceQuietly({});
}

OverflowPanelAvailability OverflowPanelController::effectiveAvailability() const {
    // In preview mode the context's availability and shortcut take the place of the live ones.
    return visualPreviewContext ? visualPreviewContext->availability : availability;
}

QuickAccessModifierShortcut OverflowPanelController::effectiveShortcut() const {
    return visualPreviewContext ? visualPreviewContext->quickAccessShortcut
                                : dependencies.preferences->quickAccessModifierShortcut();
}

OverflowPanelViewState OverflowPanelController::currentViewState() const {
    return OverflowPanelViewState::make(
        {hiddenItemCount(), rows.size(), query, effectiveAvailability(), effectiveShortcut()});
}

std::vector<AXMenuBarItemRecord>
OverflowPanelController::filtered(const std::vector<AXMenuBarItemRecord>& items,
                                  OverflowPanelScope scope) const {
    // A function-local empty vector gives filtering a reference that stays valid when there is no
    // scan.
    static const std::vector<QelCore::ScreenSnapshot> noScreens;
    return OverflowPanelRows::filtered(items, snapshot ? snapshot->screens : noScreens, scope,
                                       query, *dependencies.recentStore,
                                       *dependencies.favoriteStore);
}

std::optional<std::string> OverflowPanelController::currentSelectionKey() const {
    if (!panelView) {
        return std::nullopt;
    }
    const int selected = panelView->tableView->selectedRow();
    // No selection, or an index past the rows (for example, row 4 after the list shrank to 3),
    // gives no key.
    if (selected < 0 || static_cast<std::size_t>(selected) >= rows.size()) {
        return std::nullopt;
    }
    return MenuBarItemStableIdentity::of(rows[static_cast<std::size_t>(selected)]).rawValue;
}

void OverflowPanelController::update(const ScanSnapshot& scan) {
    if (!isShown()) {
        setSnapshot(scan);
        snapshotPending = true;
        return;
    }
    // The key and the old rows are taken before setSnapshot and followLatestSnapshot replace them.
    const auto key = currentSelectionKey();
    // Moved out because followLatestSnapshot assigns fresh rows; shownRows keeps the old ones only
    // for the comparison below.
    const auto shownRows = std::move(rows);
    setSnapshot(scan);
    followLatestSnapshot();
    // The same identities in the same order keep the table as it is; the preview always rerenders
    // fully.
    if (!visualPreviewContext && sameItemsInOrder(shownRows, rows)) {
        refreshShownRows();
    } else {
        rerender(key);
    }
}

void OverflowPanelController::applySearchQuery(const std::string& text) {
    query = text;
    if (snapshot) {
        rows = filtered(snapshot->items, scope);
    }
    // With no key, the selected index is kept while it is in range. If row 3 of five was selected
    // and the query leaves two rows, the selection goes to row 0.
    rerender(std::nullopt);
}

// The hidden-only setting locks the normal panel to hidden items; the shortcut setup lists
// every app whatever the setting.
bool OverflowPanelController::hidesToHiddenOnly(OverflowPanelScope requested) const {
    return requested == OverflowPanelScope::allRightSide &&
           presentationContext == OverflowPanelPresentationContext::normal &&
           dependencies.preferences->panelScope() == OverflowPanelScope::hiddenOnly;
}

void OverflowPanelController::scopeChanged(OverflowPanelScope requested) {
    // A request for all apps while hidden-only is locked is ignored, leaving scope, rows and
    // selection unchanged.
    if (hidesToHiddenOnly(requested)) {
        return;
    }
    // The key is taken before the rows change, so the same item stays selected if the new scope
    // still lists it.
    const auto key = currentSelectionKey();
    scope = requested;
    if (snapshot) {
        rows = filtered(snapshot->items, scope);
    }
    rerender(key);
}

void OverflowPanelController::reloadScopeFromPreferences() {
    const auto key = currentSelectionKey();
    applyDefaultScopeFromPreferences();
    // Refilters the rows with the new scope and rechecks trust before rendering.
    followLatestSnapshot();
    rerender(key);
}

void OverflowPanelController::applyDefaultScopeFromPreferences() {
    scope = dependencies.preferences->panelScope();
    if (panelView) {
        panelView->scopeControl->selectedScope = scope;
        panelView->scopeControl->update();
    }
}

void OverflowPanelController::toggleFavorite(const AXMenuBarItemRecord& item) {
    const auto identity = MenuBarItemStableIdentity::of(item);
    auto& favorites = *dependencies.favoriteStore;
    if (favorites.isFavorite(identity)) {
        favorites.unfavorite(identity);
    } else {
        // A new favourite is stored together with the current time.
        favorites.favorite(item, dependencies.now());
    }
    if (snapshot) {
        rows = filtered(snapshot->items, scope);
    }
    // The toggled item's key keeps it selected even if the favourite order moves it to another
    // row.
    rerender(identity.rawValue);
}

// MARK: rendering

// Without a key the selection stays where it is while that row exists, else goes to row 0.
void OverflowPanelController::rerender(const std::optional<std::string>& selectionKey) {
    // Before the view exists there is nothing to render; view() renders once it builds the view.
    if (!panelView) {
        return;
    }
    // The table is sized before it reloads, and the selection is restored after the reload, once
    // the rows exist. Row styles follow the selection, and the gate runs last so it sees the final
    // rows.
    updateHeader();
    resizeTableForCurrentRows();
    reloadTable();
    restoreSelection(selectionKey);
    refreshVisibleRowSelectionStyles();
    renderVisualPreviewRows();
    applyGateToUI();
}

void OverflowPanelController::updateHeader() {
    // Shortcut setup shows fixed copy and never the scope control.
    if (presentationContext == OverflowPanelPresentationContext::shortcutSetup) {
        panelView->renderHeader(
            qt(L10n::string("quick_open.hotkey.setup.title", "Choose an app for a shortcut")),
            qt(L10n::string("quick_open.hotkey.setup.subtitle",
                            "Search menu bar apps, then press a shortcut for the selected app")),
            false, scope);
        return;
    }
    const auto state = currentViewState();
    const bool searching = hasSearchQuery(query);
    OverflowPanelHeader::SubtitleInputs inputs;
    inputs.availability = effectiveAvailability();
    inputs.listEmpty = rows.empty();
    inputs.hiddenCount = hiddenItemCount();
    inputs.hasSearchQuery = searching;
    // Without a scan, scannedAt keeps its default value.
    if (snapshot) {
        inputs.scannedAt = snapshot->scanStartedAt;
    }
    inputs.now = dependencies.now();
    // Rows listed in the all-right-side scope answer the question without a second search.
    const bool allRightSideEmpty =
        scope == OverflowPanelScope::allRightSide && !rows.empty()
            ? false
            : (snapshot ? filtered(snapshot->items, OverflowPanelScope::allRightSide).empty()
                        : rows.empty());
    // Whether the scope control shows depends on availability, whether the all-apps list would be
    // empty, searching, and the saved scope.
    panelView->renderHeader(
        qt(state.header.title), qt(OverflowPanelHeader::subtitle(inputs)),
        OverflowPanelHeader::showsScopeControl(effectiveAvailability(), allRightSideEmpty,
                                               searching, dependencies.preferences->panelScope()),
        scope);
}

void OverflowPanelController::resizeTableForCurrentRows() {
    auto& table = *panelView->tableView;
    // The height follows the row count; x is pinned to 0 and y is kept.
    table.setGeometry(0, table.y(), panelView->tableWidth(),
                      PanelKeyboardTableView::heightFor(static_cast<int>(rows.size())));
}

void OverflowPanelController::reloadTable() {
    // Read once per reload, so every row that is filled in this pass uses the same labels setting.
    diagnosticLabelsEnabled = dependencies.preferences->labelsEnabled();
    panelView->tableView->reloadData(static_cast<int>(rows.size()));
}

void OverflowPanelController::restoreSelection(const std::optional<std::string>& key) {
    auto& table = *panelView->tableView;
    if (rows.empty()) {
        table.deselectAll();
        return;
    }
    if (key) {
        // A key that is no longer listed falls through to the first-row rule.
        for (std::size_t index = 0; index < rows.size(); ++index) {
            if (MenuBarItemStableIdentity::of(rows[index]).rawValue == *key) {
                table.selectRow(static_cast<int>(index), false);
                return;
            }
        }
    }
    selectFirstRowForKeyboardIfNeeded();
}

void OverflowPanelController::selectFirstRowForKeyboardIfNeeded() {
    auto& table = *panelView->tableView;
    if (rows.empty()) {
        table.deselectAll();
        return;
    }
    const int selected = table.selectedRow();
    // An in-range selection is kept even if it now shows another item; only no selection, or an
    // out-of-range one, moves to row 0.
    if (selected < 0 || static_cast<std::size_t>(selected) >= rows.size()) {
        table.selectRow(0, true);
    }
    refreshVisibleRowSelectionStyles();
}

void OverflowPanelController::tableSelectionChanged() {
    if (auto key = currentSelectionKey()) {
        // A cleared selection leaves the previous preferred key in place.
        preferredSelectionKey = std::move(key);
    }
    refreshVisibleRowSelectionStyles();
}

void OverflowPanelController::refreshVisibleRowSelectionStyles() {
    auto& table = *panelView->tableView;
    // Only rows that have views are restyled; the others get their style when populateRow fills
    // them.
    for (const int index : table.rowsWithViews()) {
        if (auto* row = table.existingRowView(index)) {
            row->isSelectedForKeyboard = index == table.selectedRow();
            row->renderBackground();
            const auto& item = rows[static_cast<std::size_t>(index)];
            if (isRecordingHotKey(item)) {
                row->renderHotKeyRecording();
            } else {
                row->renderHotKeyButton(shortcutText(item));
            }
        }
    }
}

void OverflowPanelController::refreshShownRows() {
    updateHeader();
    diagnosticLabelsEnabled = dependencies.preferences->labelsEnabled();
    auto& table = *panelView->tableView;
    for (const int index : table.rowsWithViews()) {
        // The rows keep the same order here, so each index still names the item the row showed. A
        // row reloads only when its last fill differs from fresh content at its own pixel ratio.
        const auto* row = table.existingRowView(index);
        if (row->filledContent() !=
            rowContent(rows[static_cast<std::size_t>(index)], row->devicePixelRatioF())) {
            table.reloadRow(index);
        }
    }
    applyGateToUI();
}

OverflowRowContent OverflowPanelController::rowContent(const AXMenuBarItemRecord& item,
                                                       qreal devicePixelRatio) const {
    // The favourite state and the shortcut are read live, so changes in either store show up as
    // changed content.
    const bool isFavorite =
        dependencies.favoriteStore->isFavorite(MenuBarItemStableIdentity::of(item));
    return OverflowRowContent::make(item, isFavorite, shortcutText(item), isRecordingHotKey(item),
                                    diagnosticLabelsEnabled, devicePixelRatio);
}

void OverflowPanelController::populateRow(OverflowRowView& row, int index) {
    // Indices outside the current rows are ignored.
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) {
        return;
    }
    const AXMenuBarItemRecord& item = rows[static_cast<std::size_t>(index)];
    const qreal ratio = row.devicePixelRatioF();
    // The icon comes from the cache at the row's own pixel ratio.
    row.fill(rowContent(item, ratio), iconCache.icon(item, ratio));
    // The callbacks look their item up when they run: a rescan that leaves the row as it is
    // gives it no newer copy of the item.
    QPointer<OverflowPanelController> weak(this);
    // Callbacks capture the identity key, not the item or its index.
    const std::string key = identityKey(item);
    row.onHotKeyCaptureBegin = [weak, key] {
        if (const auto* listed = weak ? weak->listedItem(key) : nullptr) {
            weak->beginPerAppHotKeyCapture(*listed, weak->captureSourceForPresentation());
        }
    };
    // Only the row being recorded takes a chord, and it goes to the recording's item.
    row.onHotKeyCapture = [weak, key](std::uint32_t keyCode, std::uint32_t modifiers) {
        if (weak && weak->captureItem && identityKey(*weak->captureItem) == key) {
            // Copied first, so the target stays valid if the assignment resets captureItem.
            const AXMenuBarItemRecord target = *weak->captureItem;
            weak->assignPerAppHotKey(target, keyCode, modifiers);
        }
    };
    row.onFavoriteToggle = [weak, key] {
        if (const auto* listed = weak ? weak->listedItem(key) : nullptr) {
            // A copy: the toggle lists the rows anew.
            const AXMenuBarItemRecord item = *listed;
            weak->toggleFavorite(item);
        }
    };
    row.onActivate = [weak, key] {
        if (const auto* listed = weak ? weak->listedItem(key) : nullptr) {
            // The index is looked up again, since a rescan may have moved the item to another row.
            if (const int index = weak->selectRowOfItem(*listed); index >= 0) {
                weak->activateRow(index);
            }
        }
    };
    row.isSelectedForKeyboard = index == panelView->tableView->selectedRow();
    row.renderBackground();
}

const AXMenuBarItemRecord* OverflowPanelController::listedItem(const std::string& key) const {
    // A linear search for the first item with the key; it returns null once a rescan or filter has
    // dropped the item.
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const AXMenuBarItemRecord& item) {
        return identityKey(item) == key;
    });
    return found == rows.end() ? nullptr : &*found;
}

std::optional<QString>
OverflowPanelController::shortcutText(const AXMenuBarItemRecord& item) const {
    // Without a binding the row gets no shortcut text.
    const auto binding = dependencies.perAppHotKeyStore->binding(item);
    if (!binding) {
        return std::nullopt;
    }
    return qt(HotKeyFormatter::format(binding->shortcut.keyCode, binding->shortcut.modifierFlags));
}

void OverflowPanelController::openAccessibilitySettingsTapped() {
    dependencies.workspace->openURL(
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
}

// Returns -1 and leaves the selection alone when the item is not listed.
int OverflowPanelController::selectRowOfItem(const AXMenuBarItemRecord& item) {
    const auto identity = MenuBarItemStableIdentity::of(item);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (MenuBarItemStableIdentity::of(rows[index]) == identity) {
            panelView->tableView->selectRow(static_cast<int>(index), false);
            return static_cast<int>(index);
        }
    }
    return -1;
}

void OverflowPanelController::renderVisualPreviewRows() {
    auto& layout = *panelView->visualRowsLayout;
    // Preview rows are rebuilt on every render, so the old ones are removed first.
    while (auto* entry = layout.takeAt(0)) {
        if (auto* widget = entry->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item over to be deleted here; its widget is hidden at once and
        // deleted later by the event loop.
        delete entry;
    }
    if (!visualPreviewContext) {
        panelView->visualRowsContainer->hide();
        return;
    }
    for (const auto& item : rows) {
        // Preview rows are standalone views with their callbacks cleared, separate from the table.
        auto* row = new OverflowRowView(QStringLiteral("panel.visual-row"));
        row->populate(item, false, std::nullopt, false, false);
        row->clearCallbacks();
        row->setFixedWidth(panelView->tableWidth());
        layout.addWidget(row);
    }
    panelView->placeVisualRows();
}

void OverflowPanelController::applyGateToUI() {
    if (!panelView) {
        return;
    }
    const auto state = currentViewState();
    // In the rows state the table shows unless preview rows replace it; any other state shows the
    // empty view instead.
    if (state.content == OverflowPanelContentState::rows) {
        panelView->showContent(!visualPreviewContext, visualPreviewContext.has_value(), false);
    } else {
        if (state.empty) {
            panelView->renderEmptyState(*state.empty);
        }
        panelView->showContent(false, false, true);
    }
    renderFooter();
}

void OverflowPanelController::renderFooter() {
    if (!panelView) {
        return;
    }
    // First match: a pending conflict, a recording, the action feedback. The preview's status
    // line stays empty.
    QString status;
    if (pendingConflict) {
        status = qt(
            L10n::format(L10n::string("quick_open.hotkey.conflict", "%@ is already assigned to %@"),
                         {HotKeyFormatter::format(pendingConflict->shortcut.keyCode,
                                                  pendingConflict->shortcut.modifierFlags),
                          pendingConflict->existing.displayName}));
    } else if (captureItem) {
        status = qt(
            L10n::format(L10n::string("quick_open.hotkey.recording_for", "Press shortcut for %@"),
                         {OverflowPanelCopy::rowTitle(*captureItem)}));
    } else if (lastActionFeedback) {
        status = qt(lastActionFeedback->message);
    }
    if (visualPreviewContext) {
        status.clear();
    }
    panelView->renderFooter(qt(currentViewState().footer.quickAccessHint), status,
                            pendingConflict.has_value() && !visualPreviewContext);
}

// MARK: visual preview

void OverflowPanelController::renderVisualPreview(OverflowPanelVisualPreview scene) {
    using enum OverflowPanelVisualPreview;
    // Calling view() first builds the view, so everything below acts on it.
    auto& panel = view();
    visualPreviewContext = OverflowPanelVisualPreviewContext{
        scene == missingPermission ? OverflowPanelAvailability::needsAccessibility
                                   : OverflowPanelAvailability::available,
        dependencies.preferences->quickAccessModifierShortcut()};
    // The hidden-icons scene lists hidden items only; every other scene lists all apps.
    scope =
        scene == hiddenIcons ? OverflowPanelScope::hiddenOnly : OverflowPanelScope::allRightSide;
    // The query is cleared before the scene's scan is filtered, so only the search scene filters
    // by text.
    clearSearchQuery();
    switch (scene) {
    case hiddenIcons:
    case quickOpenSearch:
        setSnapshot(OverflowPanelVisualPreviewData::makeVisualPreviewSnapshot(true));
        break;
    case quickOpenNoHidden:
    case allClear:
        setSnapshot(OverflowPanelVisualPreviewData::makeVisualPreviewSnapshot(false));
        break;
    case missingPermission:
        // With no scan, the rows end up empty and the hidden count is 0.
        setSnapshot(std::nullopt);
        break;
    }
    if (scene == quickOpenSearch) {
        query = "drop";
        panel.searchField->replaceQuietly(QStringLiteral("drop"));
    }
    // All-clear keeps its scan for the header counts but lists no rows.
    rows = snapshot && scene != allClear ? filtered(snapshot->items, scope)
                                         : std::vector<AXMenuBarItemRecord>{};
    // The live availability is overwritten as well; the next followLatestSnapshot rechecks trust.
    availability = visualPreviewContext->availability;
    panel.scopeControl->selectedScope = scope;
    rerender(std::nullopt);
}
