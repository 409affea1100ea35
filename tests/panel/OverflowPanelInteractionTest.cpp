/*
 * Tests of the overflow panel controller shown in its rescue window: opening and closing the
 * window, activating rows by click or key, the action feedback and when it expires, telemetry
 * sampling, and the search field, focus and keyboard behaviour. Each TEST_F gets a fresh
 * controller from the fixture. present() gives it a scan, presents it, activates the window and
 * runs one loop turn. The tests then drive it with keys, clicks and simulated time through
 * loop.runFor. They check the fixture's counters and stores (refreshes, closes, opened, reported,
 * status, recents) and the view's widgets.
 */
#include "PanelTestSupport.h"
#include "Parlowen/Hotkeys/PerAppHotKeyRuntime.h"
#include "Parlowen/Opening/CompatibilityRecord.h"
#include "Parlowen/Settings/StoredJSONList.h"
#include "Parlowen/Telemetry/QuickOpenTelemetrySampling.h"
#include "core/ActionAttemptPlanner.h"
#include "tests/quickopen/RecordBuilder.h"
#include "tests/support/KeySender.h"
#include "tests/support/WidgetImage.h"
#include "ui/Design/ElidingLabel.h"
#include "ui/Design/TessalineDesign.h"
#include "ui/QuickOpenPanel/OverflowPanelView.h"
#include "ui/QuickOpenPanel/OverflowRowView.h"
#include "ui/QuickOpenPanel/PanelIconButton.h"
#include "ui/QuickOpenPanel/PanelKeyboardTableView.h"
#include "ui/QuickOpenPanel/PanelScopeControl.h"
#include "ui/QuickOpenPanel/PanelSearchField.h"

#include <QInputMethodEvent>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using namespace Parlowen;
using namespace PanelTesting;
using namespace QuickOpenTesting;
using namespace std::chrono_literals;
using enum VisibilityClassification;
using tessaline::testing::sendKey;

// Builds the attempt log a row activation gets back. Tests assign it to runnerAnswer before
// activating, and the outcome checked afterwards follows its result string: observedOpenResult
// gives observedOpen, while "action-sent" gives actionSent.
QelCore::ActionAttemptLog attempt(std::string_view result, std::int32_t errorCode = 0) {
    QelCore::ActionAttemptLog log;
    log.action = "AXPress";
    log.result = std::string(result);
    log.errorCode = errorCode;
    return log;
}

std::string focusedName() {
    const QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName().toStdString() : "<none>";
}

// Fixture for the window tests. The two counters are bumped by the controller's refresh and
// window-closed callbacks, and tests compare them before and after an action.
class OverflowPanelInteractionTest : public ::testing::Test, public PanelFixture {
protected:
    void SetUp() override { startPanel(); }
    void TearDown() override { endPanel(); }

    // A new panel in place of the one before, which goes first with its window: each row of a
    // table starts from a panel of its own.
    void startPanel() {
        // refreshes and closes are not reset here, so they keep counting across the startPanel
        // calls made inside one test.
        endPanel();
        panel = std::make_unique<OverflowPanelController>(dependencies());
        panel->onRequestRefresh = [this] { ++refreshes; };
        panel->onRescueWindowClosed = [this] { ++closes; };
    }
    void endPanel() {
        panel.reset();
        // Runs the deletions the old panel scheduled, so its window is really gone before the next
        // one is built.
        flushDeferredDeletes();
    }

    // Presents the panel over three hidden items and waits until its window is active.
    QWidget& present(std::vector<AXMenuBarItemRecord> items = {
                         hiddenAt("A", 500), hiddenAt("B", 600), hiddenAt("C", 700)}) {
        // The scan goes in before presenting, so the window opens on these rows.
        panel->update(scanOf(std::move(items)));
        panel->presentInRescueWindow();
        QWidget* window = panel->rescueWindowController();
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(tessaline::testing::showAndActivate(*window));
        // A zero-length run lets the turn after presenting happen, which is when the search field
        // takes the focus a second time.
        loop.runFor(0s);
        return *window;
    }

    OverflowPanelView& view() { return panel->view(); }
    // -1 when no row is selected, as after deselectAll.
    int selectedRow() { return view().tableView->selectedRow(); }

    std::unique_ptr<OverflowPanelController> panel;
    int refreshes = 0;
    int closes = 0;
};

// MARK: window

TEST_F(OverflowPanelInteractionTest, PresentingOverAnOpenWindowClosesItBeforeTheRegularPolicy) {
    // The callback records the policy at the moment the first window closes and then switches to
    // accessory. The final check for regular therefore shows the close came first and the regular
    // policy was set after it. refreshes is 2 because each presentation asks for one refresh.
    auto& workspace = desktop.workspace();
    present();
    std::vector<platform::NSApplicationActivationPolicy> policyAtClose;
    panel->onRescueWindowClosed = [&] {
        policyAtClose.push_back(workspace.activationPolicy());
        // As the hub does: back to the accessory policy.
        workspace.setActivationPolicy(platform::NSApplicationActivationPolicyAccessory);
    };
    QPointer<QWidget> first = panel->rescueWindowController();
    panel->presentInRescueWindow();
    EXPECT_EQ(policyAtClose.size(), 1u);
    EXPECT_EQ(workspace.activationPolicy(), platform::NSApplicationActivationPolicyRegular);
    EXPECT_NE(panel->rescueWindowController(), first.data());
    EXPECT_TRUE(panel->rescueWindowController()->isVisible());
    EXPECT_EQ(panel->rescueWindowController()->size(), QSize(440, 452));
    EXPECT_EQ(refreshes, 2);
    // The replaced window is deleted later, not at once, so the QPointer only reads null after the
    // deferred deletes run.
    flushDeferredDeletes();
    EXPECT_TRUE(first.isNull());
}

// Row 1 is B. The filter "b" leaves one row. After the rescan B sorts first by its x of 100, so
// the kept selection must follow the item B to row 0 and not stay on row number 1.
TEST_F(OverflowPanelInteractionTest, ReopenEmptiesQueryResetsScopeAndRestoresSelection) {
    present();
    view().tableView->selectRow(1, false);
    panel->scopeChanged(OverflowPanelScope::hiddenOnly);
    view().searchField->setText("b");
    ASSERT_EQ(panel->displayedItems().size(), 1u);
    panel->closeCurrentPresentation();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(panel->rescueWindowController(), nullptr);
    // A rescan while closed reorders the rows: B moves to the front.
    panel->update(scanOf({hiddenAt("A", 500), hiddenAt("B", 100), hiddenAt("C", 700)}));

    // Re-presents with the snapshot's own items, so the reordered scan is what shows.
    present(panel->latestSnapshot()->items);
    EXPECT_EQ(panel->searchQuery(), "");
    EXPECT_EQ(view().searchField->text(), "");
    EXPECT_EQ(panel->activeScope(), OverflowPanelScope::allRightSide);
    EXPECT_EQ(panel->displayedItems().size(), 3u);
    ASSERT_GE(selectedRow(), 0);
    EXPECT_EQ(panel->displayedItems()[static_cast<std::size_t>(selectedRow())].appName, "B");
    EXPECT_EQ(focusedName(), "panel.search");
}

// Qt::ControlModifier is the Command key on macOS, so this sends Command-Shift-W first and expects
// the window to stay open.
TEST_F(OverflowPanelInteractionTest, CommandWClosesAndCommandShiftWDoesNot) {
    auto& window = present();
    sendKey(window, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(closes, 0);
    sendKey(window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closes, 1);
}

// MARK: activation

TEST_F(OverflowPanelInteractionTest, AClickClosesAtOnceAndOpensAfterTheDelay) {
    // The click hides the window and sets the opening feedback at once. The open itself lands
    // between 140 ms and 160 ms later. Only an observed open then asks for one refresh, adds one
    // recent, and records a compatibility entry labelled worksWell with a count of 1.
    auto& window = present();
    runnerAnswer = {attempt(QelCore::ActionAttemptPlanner::observedOpenResult)};
    auto* row = view().tableView->existingRowView(1);
    ASSERT_NE(row, nullptr);
    // The point (100, 20) lies inside row 1, which is B.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(panel->rescueWindowController(), nullptr);
    EXPECT_EQ(panel->actionFeedback()->outcome, QuickOpenActionOutcome::opening);
    loop.runFor(140ms);
    EXPECT_TRUE(opened.empty());
    const int refreshesBefore = refreshes;
    loop.runFor(20ms);
    EXPECT_EQ(opened, std::vector<std::string>{"B"});
    EXPECT_EQ(panel->actionFeedback()->outcome, QuickOpenActionOutcome::observedOpen);
    EXPECT_EQ(status.lastActionFeedback()->outcome, QuickOpenActionOutcome::observedOpen);
    EXPECT_EQ(refreshes, refreshesBefore + 1);
    EXPECT_EQ(recents.load().size(), 1u);
    const auto remembered =
        StoredJSONList::loadEntries<CompatibilityRecord>(*defaults, CompatibilityStore::key);
    ASSERT_EQ(remembered.size(), 1u);
    EXPECT_EQ(remembered[0].lastOutcome, CompatibilityLabel::worksWell);
    EXPECT_EQ(remembered[0].observedOpenCount, 1);
}

TEST_F(OverflowPanelInteractionTest, AClickInTheGapBetweenRowsOpensOnce) {
    present();
    runnerAnswer = {attempt("action-sent")};
    auto* table = view().tableView;
    // y = rowHeight + 3 falls just below row 0. The click opens A, and exactly once.
    QTest::mouseClick(table, Qt::LeftButton, {},
                      QPoint(100, PanelKeyboardTableView::rowHeight + 3));
    loop.runFor(1s);
    EXPECT_EQ(opened, std::vector<std::string>{"A"});
}

// Unlike an observed open, an action that was only sent asks for no refresh.
TEST_F(OverflowPanelInteractionTest, UnconfirmedOpensRequestNoRefresh) {
    present();
    const int refreshesBefore = refreshes;
    runnerAnswer = {attempt("action-sent")};
    panel->activateRow(0);
    loop.runFor(1s);
    EXPECT_EQ(panel->actionFeedback()->outcome, QuickOpenActionOutcome::actionSent);
    EXPECT_EQ(refreshes, refreshesBefore);
}

TEST_F(OverflowPanelInteractionTest, WithoutTrustReturnAndArrowsNeverOpenARow) {
    auto& window = present();
    desktop.setTrusted(false);
    // Updating with the same snapshot makes the panel read the trust state it now lacks.
    panel->update(*panel->latestSnapshot());
    view().tableView->deselectAll();
    for (const auto key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right}) {
        sendKey(window, key);
        EXPECT_EQ(selectedRow(), -1) << key;
        EXPECT_EQ(focusedName(), "panel.search") << key;
    }
    // Even with a row selected by hand, Return opens nothing and the window stays.
    view().tableView->selectRow(0, false);
    sendKey(window, Qt::Key_Return);
    loop.runFor(1s);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(OverflowPanelInteractionTest, SampleRateZeroStillReportsFailures) {
    // The sampler reads a rate of "0" from its environment.
    sampler = QuickOpenTelemetrySampling::sampler([] {
        return platform::ProcessEnvironment{{QuickOpenTelemetrySampling::sampleRateVariable, "0"}};
    });
    present();
    runnerAnswer = {attempt("action-sent")};
    panel->activateRow(0);
    loop.runFor(1s);
    // A sent action at rate 0 is not reported.
    EXPECT_TRUE(reported.empty());

    present();
    // A failed result with a nonzero error code is reported anyway, once, as quick_open_attempt.
    runnerAnswer = {attempt("failed", -25'204)};
    panel->activateRow(0);
    loop.runFor(1s);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].name, "quick_open_attempt");
}

// The program's own samplers, the panel's and the per-app hotkeys', read the rate at each
// decision: a rate set between two decisions counts for the second.
TEST_F(OverflowPanelInteractionTest, TheProgramsSamplersFollowTheEnvironmentBetweenDecisions) {
    platform::UserDefaults::setStandard(defaults);
    const auto services = desktop.services();
    const std::pair<const char*, std::function<bool(QuickOpenActionOutcome)>> samplers[] = {
        {"panel", OverflowPanelController::Dependencies::production(services).telemetrySampler},
        {"per-app hotkeys",
         PerAppHotKeyRuntime::Configuration::live(services, hotKeyRegistry, {},
                                                  {hotKeys, recents, compatibility, status})
             .telemetrySampler},
    };
    for (const auto& [name, decides] : samplers) {
        // The rates run 0, 1, 0. The final 0 catches a sampler that kept the 1 from the earlier
        // decision instead of reading the environment again.
        for (const auto& [rate, sent] : {std::pair{"0", false}, {"1", true}, {"0", false}}) {
            ::setenv(QuickOpenTelemetrySampling::sampleRateVariable, rate, 1);
            EXPECT_EQ(decides(QuickOpenActionOutcome::actionSent), sent) << name << " " << rate;
        }
    }
    ::unsetenv(QuickOpenTelemetrySampling::sampleRateVariable);
}

// An actionSent outcome becomes actionSentWhileObstructed only for items hidden behind the notch
// or pushed off screen. opening records nothing (nullopt).
TEST(CompatibilityOutcomeTest, FollowsTheOutcomeAndTheItemsPlace) {
    using enum QuickOpenActionOutcome;
    using Recorded = std::optional<CompatibilityAttemptOutcome>;
    const struct {
        QuickOpenActionOutcome outcome;
        VisibilityClassification classification;
        Recorded expected;
    } cases[] = {
        {observedOpen, hiddenBehindNotch, CompatibilityAttemptOutcome::observedOpen},
        {actionSent, hiddenBehindNotch, CompatibilityAttemptOutcome::actionSentWhileObstructed},
        {actionSent, pushedOffscreen, CompatibilityAttemptOutcome::actionSentWhileObstructed},
        {actionSent, visible, CompatibilityAttemptOutcome::actionSent},
        {actionSent, VisibilityClassification::unknown, CompatibilityAttemptOutcome::actionSent},
        {failed, visible, CompatibilityAttemptOutcome::failed},
        {opening, hiddenBehindNotch, std::nullopt},
    };
    for (const auto& row : cases) {
        // The enums are printed as ints so a failing row can be identified.
        EXPECT_EQ(compatibilityOutcome(row.outcome, row.classification), row.expected)
            << static_cast<int>(row.outcome) << " " << static_cast<int>(row.classification);
    }
}

// MARK: feedback

TEST_F(OverflowPanelInteractionTest, FeedbackFromFourSecondsAgoShowsForOneSecondMore) {
    // Feedback dated 4 s ago with a 5 s lifetime should show for one more second. It is still
    // shown at 990 ms and gone at 1010 ms, from both the footer and the status store.
    status.recordActionFeedback(QuickOpenActionFeedback::opening("Dropbox"), now - 4s);
    present();
    auto* line = view().footerStatusLabel;
    EXPECT_TRUE(line->isVisibleTo(&view()));
    EXPECT_EQ(line->text(), "Opening Dropbox...");
    loop.runFor(990ms);
    EXPECT_TRUE(line->isVisibleTo(&view()));
    loop.runFor(20ms);
    EXPECT_FALSE(line->isVisibleTo(&view()));
    EXPECT_FALSE(status.lastActionFeedback());
}

TEST_F(OverflowPanelInteractionTest, FeedbackDatedAheadOfTheClockStillEndsWithinFiveSeconds) {
    // Dated an hour ahead, the lifetime counted from that date would run far past now. The test
    // expects the panel to end it within 5 s of presenting anyway.
    status.recordActionFeedback(QuickOpenActionFeedback::opening("Dropbox"), now + 1h);
    present();
    EXPECT_TRUE(panel->actionFeedback());
    loop.runFor(5s + 10ms);
    EXPECT_FALSE(panel->actionFeedback());
}

// A is set at 0 s and B at 3 s. At 6 s A's expiry has passed without clearing B. At 9 s, B's own 5
// s have run out.
TEST_F(OverflowPanelInteractionTest, AnOlderExpiryLeavesANewerFeedback) {
    present();
    panel->recordActionFeedback(QuickOpenActionFeedback::opening("A"));
    loop.runFor(3s);
    panel->recordActionFeedback(QuickOpenActionFeedback::opening("B"));
    loop.runFor(3s);
    ASSERT_TRUE(panel->actionFeedback());
    EXPECT_EQ(panel->actionFeedback()->appName, "B");
    loop.runFor(3s);
    EXPECT_FALSE(panel->actionFeedback());
}

TEST_F(OverflowPanelInteractionTest, OldFeedbackIsClearedOnReopen) {
    // At 6 s old the feedback is already past its 5 s, so presenting clears it in both the panel
    // and the status store.
    status.recordActionFeedback(QuickOpenActionFeedback::opening("Dropbox"), now - 6s);
    present();
    EXPECT_FALSE(panel->actionFeedback());
    EXPECT_FALSE(status.lastActionFeedback());
}

// MARK: keys

TEST_F(OverflowPanelInteractionTest, TypingWithTheTableFocusedGoesIntoTheSearch) {
    // A letter typed while the table has the focus lands in the search field, with the caret after
    // it and the focus moved there.
    auto& window = present({hiddenAt("Alpha", 500), hiddenAt("Beta", 600)});
    view().tableView->setFocus();
    sendKey(window, Qt::Key_A);
    EXPECT_EQ(view().searchField->text(), "a");
    EXPECT_EQ(panel->searchQuery(), "a");
    EXPECT_EQ(focusedName(), "panel.search");
    EXPECT_EQ(view().searchField->cursorPosition(), 1);
}

// AltModifier is the Option key on macOS.
TEST_F(OverflowPanelInteractionTest, OptionWithALetterTypesNothing) {
    auto& window = present();
    view().tableView->setFocus();
    sendKey(window, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(view().searchField->text(), "");
}

TEST_F(OverflowPanelInteractionTest, ArrowsClampAndNeverWrap) {
    auto& window = present();
    // With nothing selected, Up selects the last row (2). Down at the last row stays at 2, and
    // three Ups from row 2 stop at row 0.
    view().tableView->deselectAll();
    sendKey(window, Qt::Key_Up);
    EXPECT_EQ(selectedRow(), 2);
    sendKey(window, Qt::Key_Down);
    EXPECT_EQ(selectedRow(), 2);
    sendKey(window, Qt::Key_Up);
    sendKey(window, Qt::Key_Up);
    sendKey(window, Qt::Key_Up);
    EXPECT_EQ(selectedRow(), 0);
    // The focus stays in the search while the arrows move the selection.
    EXPECT_EQ(focusedName(), "panel.search");
}

// Five Tabs from the search field go round the whole ring back to it. Backtab from there lands on
// preferences, and neither key closes the window.
TEST_F(OverflowPanelInteractionTest, TabWrapsAndSkipsHiddenControls) {
    auto& window = present();
    // Scope control shown, empty-state button hidden: search, table, scope, refresh, settings.
    const std::vector<std::string> ring{"panel.table", "panel.scope-control", "panel.refresh",
                                        "panel.preferences", "panel.search"};
    for (const auto& expected : ring) {
        sendKey(window, Qt::Key_Tab);
        EXPECT_EQ(focusedName(), expected);
    }
    sendKey(window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedName(), "panel.preferences");
    EXPECT_TRUE(window.isVisible());
}

TEST_F(OverflowPanelInteractionTest, ReturnOnRefreshOpensNoRow) {
    auto& window = present();
    const int refreshesBefore = refreshes;
    // With the focus on refresh, Return presses the button and does not activate the selected row.
    view().refreshButton->setFocus();
    sendKey(window, Qt::Key_Return);
    loop.runFor(1s);
    EXPECT_EQ(refreshes, refreshesBefore + 1);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(window.isVisible());
}

// Refresh says "Refreshing..." while the hub scans; the preferences button asks the hub for the
// preferences while the panel is still up, and then closes the panel.
TEST_F(OverflowPanelInteractionTest, HeaderButtonsCallTheHubInTheirOrder) {
    // A QPointer is used because the window may be deleted once the preferences button closes it.
    QPointer<QWidget> window = &present();
    QString subtitleWhileRefreshing;
    // The text is read inside the callback, so it shows the subtitle during the refresh rather
    // than after it.
    panel->onRequestRefresh = [&] { subtitleWhileRefreshing = view().panelSubtitleLabel->text(); };
    view().refreshButton->click();
    EXPECT_EQ(subtitleWhileRefreshing, "Refreshing...");

    bool shownWhenAsked = false;
    panel->onRequestPreferences = [&] { shownWhenAsked = window && window->isVisible(); };
    view().settingsButton->click();
    EXPECT_TRUE(shownWhenAsked);
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_EQ(panel->rescueWindowController(), nullptr);
}

// A click on a header button leaves the focus where it was, as on the Mac.
TEST_F(OverflowPanelInteractionTest, ReturnInTheSearchOpensTheSelectedRowAfterAButtonClick) {
    auto& window = present();
    // Down moves the selection to B before the button click.
    sendKey(window, Qt::Key_Down);
    QTest::mouseClick(view().refreshButton, Qt::LeftButton);
    EXPECT_EQ(focusedName(), "panel.search");
    sendKey(window, Qt::Key_Return);
    // Return closes the window at once; the open follows later.
    EXPECT_FALSE(window.isVisible());
    loop.runFor(1s);
    EXPECT_EQ(opened, std::vector<std::string>{"B"});
}

// An arrow that switches scope moves the focus to the rows, and Return then opens the selected
// row until Tab moves the focus, also after the focus went elsewhere without Tab: here a rescan
// emptied the list, which hid the table and passed its focus on to the refresh button.
TEST_F(OverflowPanelInteractionTest, AKeyboardScopeSwitchHandsReturnToTheSelectedRow) {
    // Left switches to hiddenOnly, which leaves the two hidden items, and moves the focus to the
    // table. The empty scan then hides the table, which passes the focus to refresh, and the next
    // scan brings the rows back.
    auto& window = present({hiddenAt("A", 500), hiddenAt("B", 600),
                            record("Visible", "", visible, frameCentredAt(900))});
    sendKey(window, Qt::Key_Left);
    EXPECT_EQ(panel->activeScope(), OverflowPanelScope::hiddenOnly);
    EXPECT_EQ(panel->displayedItems().size(), 2u);
    EXPECT_EQ(focusedName(), "panel.table");
    const auto items = panel->latestSnapshot()->items;
    panel->update(scanOf({}));
    panel->update(scanOf(items));
    ASSERT_EQ(focusedName(), "panel.refresh");
    const int refreshesBefore = refreshes;
    // Return still opens the selected row A and does not press refresh, so refreshes stays
    // unchanged.
    sendKey(window, Qt::Key_Return);
    loop.runFor(1s);
    EXPECT_EQ(opened, std::vector<std::string>{"A"});
    EXPECT_EQ(refreshes, refreshesBefore);
}

TEST_F(OverflowPanelInteractionTest, HiddenOnlyLocksTheNormalPanelButNotTheShortcutSetup) {
    // With hiddenOnly stored as the preference, Right in the normal panel changes neither the rows
    // nor the scope control.
    defaults->set(AppPreferences::panelScopeKey, std::string("hiddenOnly"));
    const std::vector<AXMenuBarItemRecord> items{
        hiddenAt("A", 500), record("Visible", "", visible, frameCentredAt(900))};
    auto& window = present(items);
    ASSERT_EQ(panel->displayedItems().size(), 1u);
    sendKey(window, Qt::Key_Right);
    EXPECT_EQ(panel->displayedItems().size(), 1u);
    EXPECT_EQ(view().scopeControl->selectedScope, OverflowPanelScope::hiddenOnly);

    // In the shortcut setup context the lock is off. Left then Right reaches allRightSide with
    // both items, and Escape closes the window.
    panel->presentationContext = OverflowPanelPresentationContext::shortcutSetup;
    sendKey(window, Qt::Key_Left);
    sendKey(window, Qt::Key_Right);
    EXPECT_EQ(panel->activeScope(), OverflowPanelScope::allRightSide);
    EXPECT_EQ(panel->displayedItems().size(), 2u);
    sendKey(window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

} // namespace

namespace {

// The feedback is dated now, so it is still showing when the window is rendered.
TEST_F(OverflowPanelInteractionTest, TheWindowShowsThePanelWithItsFeedbackLine) {
    status.recordActionFeedback(QuickOpenActionFeedback::opening("Dropbox"), now);
    auto& window = present();
    const QImage image = tessaline::testing::renderWidget(window);
    EXPECT_EQ(image.size(), QSize(440, 452));
    EXPECT_EQ(window.windowTitle(), "Tessaline");
    EXPECT_TRUE(view().footerStatusLabel->isVisibleTo(&window));
    // The refresh button is unfocused (white) while the search field has the focus.
    const QPoint refresh = view().refreshButton->mapTo(&window, QPoint(4, 4));
    // The pixel at (4, 4) inside the refresh button is checked, mapped into window coordinates.
    EXPECT_EQ(tessaline::testing::pixelColor(image, refresh.x(), refresh.y()), QColor(Qt::white));
}

} // namespace

namespace {

// On the turn after presenting, the search field takes the focus once more, as the window may
// lose it while it activates; a focus the user moved meanwhile stays where it is.
TEST_F(OverflowPanelInteractionTest, TheSecondFocusPassRestoresALostFocusOnly) {
    // The controller is not restarted between rows; presenting again replaces the open window.
    // meanwhile runs after activation but before the zero-length run, that is, before the second
    // focus pass.
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        const char* focused;
    } rows[] = {
        {"lost", [this] { view().searchField->clearFocus(); }, "panel.search"},
        {"moved by the user", [this] { view().refreshButton->setFocus(); }, "panel.refresh"},
    };
    for (const auto& row : rows) {
        panel->update(scanOf({hiddenAt("A", 500)}));
        panel->presentInRescueWindow();
        ASSERT_TRUE(tessaline::testing::showAndActivate(*panel->rescueWindowController()));
        row.meanwhile();
        loop.runFor(0s);
        EXPECT_EQ(focusedName(), row.focused) << row.name;
    }
}

// The focused search field takes Escape as a Mac search field does: it clears the query.
TEST_F(OverflowPanelInteractionTest, EscapeInTheNormalPanelGoesToTheFocusedControl) {
    auto& window = present();
    sendKey(window, Qt::Key_B);
    ASSERT_EQ(panel->searchQuery(), "b");
    ASSERT_EQ(panel->displayedItems().size(), 1u);
    // The first Escape clears the query and brings back all 3 rows. The second, with the field
    // already empty, leaves the window open and the focus in the search field.
    sendKey(window, Qt::Key_Escape);
    EXPECT_EQ(view().searchField->text(), "");
    EXPECT_EQ(panel->searchQuery(), "");
    EXPECT_EQ(panel->displayedItems().size(), 3u);
    sendKey(window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(focusedName(), "panel.search");
}

// The search field's clear button shows exactly while there is text, however the text came.
TEST_F(OverflowPanelInteractionTest, TheClearButtonFollowsTheSearchText) {
    const struct {
        const char* name;
        std::function<void()> act;
        bool shown;
    } cases[] = {
        {"reopened after a search",
         [this] {
             // The letter is typed in the first window, which is then closed; after 6 s the panel
             // opens again with an empty query.
             sendKey(present(), Qt::Key_B);
             panel->closeCurrentPresentation();
             loop.runFor(6s);
             present();
         },
         false},
        {"typed while the list has the focus",
         [this] {
             QWidget& window = present();
             view().tableView->setFocus();
             sendKey(window, Qt::Key_A);
         },
         true},
    };
    for (const auto& each : cases) {
        // Each case starts from its own panel, so the text of one case does not reach the next.
        startPanel();
        each.act();
        EXPECT_EQ(view().searchField->text().isEmpty(), !each.shown) << each.name;
        // As soon as the text changed, however long a fade would take.
        const QAction* clear = view().searchField->findChild<QAction*>("panel.search.clear");
        ASSERT_NE(clear, nullptr);
        const QToolButton* clearButton = nullptr;
        for (const auto* button : view().searchField->findChildren<QToolButton*>()) {
            // The clear action's button is found among the field's tool buttons by its default
            // action; if none matches it stays null.
            clearButton = button->defaultAction() == clear ? button : clearButton;
        }
        ASSERT_NE(clearButton, nullptr);
        EXPECT_EQ(clearButton->isVisible(), each.shown) << each.name;
    }
}

// The search field's ink right of where a short pre-edit ends, up to its middle: the prompt's.
int promptInk(QWidget& field) {
    const QImage image = field.grab().toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Counts pixels darker than gray 200, from x = 80 to half the width. That range lies past
        // where the pre-edit "ka" ends, so ink there belongs to the prompt.
        for (int x = 80; x < image.width() / 2; ++x) {
            ink += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
        }
    }
    return ink;
}

// The prompt hides while an input method composes, and shows again however the composition
// ended: by the input method, or dropped by Qt itself when the next showing placed the caret.
TEST_F(OverflowPanelInteractionTest, ThePromptHidesExactlyWhileSomethingIsComposed) {
    const struct {
        const char* name;
        std::function<void()> then;
        bool shown;
    } cases[] = {
        {"composing", [] {}, false},
        {"ended by the input method",
         [this] {
             QInputMethodEvent end;
             // An empty input method event ends the composition with nothing committed.
             QCoreApplication::sendEvent(view().searchField, &end);
         },
         true},
        {"dropped by the next showing",
         [this] {
             panel->closeCurrentPresentation();
             present();
         },
         true},
    };
    for (const auto& each : cases) {
        startPanel();
        present();
        // The pre-edit "ka" is sent with no attributes, so the field is composing.
        QInputMethodEvent composing(QStringLiteral("ka"), {});
        QCoreApplication::sendEvent(view().searchField, &composing);
        each.then();
        EXPECT_EQ(promptInk(*view().searchField) > 0, each.shown)
            << each.name << ": " << promptInk(*view().searchField);
    }
}

// A selection kept from the last showing is scrolled into view, so Return opens a row in sight.
TEST_F(OverflowPanelInteractionTest, ReopeningScrollsTheKeptSelectionIntoView) {
    std::vector<AXMenuBarItemRecord> items;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "Zoom"}) {
        // The positions run 100, 200, ... 1000, so Zoom sorts last, at row 9.
        items.push_back(hiddenAt(name, 100.0 * static_cast<double>(items.size() + 1)));
    }
    auto& first = present(items);
    for (const auto key : {Qt::Key_Z, Qt::Key_O, Qt::Key_O, Qt::Key_M}) {
        sendKey(first, key);
    }
    ASSERT_EQ(panel->displayedItems().size(), 1u);
    panel->closeCurrentPresentation();
    // After the 6 s wait the panel reopens with an empty query and all 10 rows, while the
    // selection is kept on Zoom.
    loop.runFor(6s);

    auto& window = present(items);
    ASSERT_EQ(panel->displayedItems().size(), 10u);
    ASSERT_EQ(selectedRow(), 9);
    // The row rectangle is moved from table coordinates into the viewport's, so the check below
    // asks whether row 9 is within the visible part of the scroll area.
    const QRect row = view().tableView->rectOfRow(9).translated(
        view().tableView->mapTo(view().scrollView->viewport(), QPoint(0, 0)));
    EXPECT_TRUE(view().scrollView->viewport()->rect().contains(row))
        << row.y() << " in " << view().scrollView->viewport()->height();
    sendKey(window, Qt::Key_Return);
    loop.runFor(1s);
    EXPECT_EQ(opened, std::vector<std::string>{"Zoom"});
}

} // namespace

namespace {

TEST_F(OverflowPanelInteractionTest, AFocusedHeaderButtonShowsTheSoftFocusColour) {
    auto& window = present();
    view().refreshButton->setFocus();
    // From refresh, the next control is preferences. Its corner should show the soft focus colour
    // while the unfocused refresh button stays white.
    panel->focusNextPanelControl(true);
    ASSERT_EQ(focusedName(), "panel.preferences");
    const QImage image = tessaline::testing::renderWidget(window);
    const auto colourAt = [&](QWidget* button) {
        const QPoint corner = button->mapTo(&window, QPoint(4, 4));
        return tessaline::testing::pixelColor(image, corner.x(), corner.y());
    };
    EXPECT_EQ(colourAt(view().settingsButton), TessalineDesign::Palette::focusSoft());
    EXPECT_EQ(colourAt(view().refreshButton), QColor(Qt::white));
}

} // namespace
