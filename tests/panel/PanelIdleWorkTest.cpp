// What the panel does when nothing happens: scans reach it every few seconds, open or closed,
// and its search field's cursor blinks. The work is counted (rows filled, icons drawn, background
// painted), never timed.
#include "PanelTestSupport.h"
#include "Parlowen/Hotkeys/HotKeyFormatter.h"
#include "tests/quickopen/RecordBuilder.h"
#include "tests/support/KeySender.h"
#include "tests/support/TemporaryFolder.h"
#include "ui/Design/ElidingLabel.h"
#include "ui/QuickOpenPanel/AppIconCache.h"
#include "ui/QuickOpenPanel/OverflowPanelView.h"
#include "ui/QuickOpenPanel/OverflowRowHotKeyButton.h"
#include "ui/QuickOpenPanel/OverflowRowView.h"
#include "ui/QuickOpenPanel/PanelKeyboardTableView.h"
#include "ui/QuickOpenPanel/PanelSearchField.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using namespace Parlowen;
using namespace PanelTesting;
using namespace QuickOpenTesting;
using namespace std::chrono_literals;
using enum VisibilityClassification;

// Twenty hidden apps, "App 0" to "App 19" from left to right: more than the panel shows at once.
std::vector<AXMenuBarItemRecord> twentyApps() {
    std::vector<AXMenuBarItemRecord> items;
    for (int index = 0; index < 20; ++index) {
        items.push_back(hiddenAt(("App " + std::to_string(index)).c_str(), 100.0 + index * 30));
    }
    return items;
}

// Moves the window to the screen `index`: 0, of pixel ratio 1, or 1, of pixel ratio 2 right of it.
void moveToScreen(QWidget& window, int index) {
    const QScreen* screen = QGuiApplication::screens().at(index);
    window.move(screen->geometry().topLeft() + QPoint(100, 100));
    // The window system tells of the new screen through the event loop.
    QCoreApplication::processEvents();
    ASSERT_EQ(window.devicePixelRatioF(), screen->devicePixelRatio());
}

// A panel over throwaway stores, shown in its window and closed as the hub does.
struct IdlePanel : PanelFixture {
    std::unique_ptr<OverflowPanelController> panel =
        std::make_unique<OverflowPanelController>(dependencies());

    ~IdlePanel() {
        panel.reset();
        flushDeferredDeletes();
    }

    void present() {
        panel->presentInRescueWindow();
        EXPECT_TRUE(tessaline::testing::showAndActivate(*panel->rescueWindowController()));
        loop.runFor(0s);
        settle();
    }
    void close() {
        panel->closeCurrentPresentation();
        flushDeferredDeletes();
    }
    // A new panel on the sample desktop where each process of `icons` has an icon of one colour.
    void useAppIcons(const std::map<pid_t, QColor>& icons) {
        auto description = platform::sim::SimulatedDesktop::defaultDescription();
        for (const auto& [pid, colour] : icons) {
            QImage icon(64, 64, QImage::Format_ARGB32);
            icon.fill(colour);
            const auto file = iconFolder.path() / (std::to_string(pid) + ".png");
            EXPECT_TRUE(icon.save(QString::fromStdString(file.string())));
            description.appServices.appIcons[pid] = file.string();
        }
        iconDesktop = std::make_unique<platform::sim::SimulatedDesktop>(description, loop);
        auto withIcons = dependencies();
        withIcons.workspace = &iconDesktop->workspace();
        panel = std::make_unique<OverflowPanelController>(std::move(withIcons));
    }
    // Runs the layout and paint work that the event loop would do before the next frame.
    static void settle() { QCoreApplication::sendPostedEvents(); }

    PanelKeyboardTableView& table() { return *panel->view().tableView; }
    std::uint64_t filled() { return table().filledRowCount(); }
    std::uint64_t drawn() const { return panel->rowIcons().drawnCount(); }
    std::string selectedApp() {
        const int row = table().selectedRow();
        return row < 0 ? "<none>" : panel->displayedItems()[static_cast<std::size_t>(row)].appName;
    }
    QString shownTitle(int row) {
        const auto* view = table().existingRowView(row);
        return view ? view->titleLabel->text() : QStringLiteral("<no view>");
    }

    TemporaryFolder iconFolder;
    std::unique_ptr<platform::sim::SimulatedDesktop> iconDesktop;
};

TEST(PanelIdleWorkTest, ScansReachingAClosedPanelFillNoRowAndDrawNoIcon) {
    IdlePanel idle;
    idle.panel->update(scanOf(twentyApps()));
    idle.present();
    idle.close();
    const auto filledBefore = idle.filled();
    const auto drawnBefore = idle.drawn();
    auto items = twentyApps();
    for (int tick = 0; tick < 5; ++tick) {
        // Each scan reorders the items and brings a new one.
        std::swap(items.front().frame, items.back().frame);
        items.push_back(hiddenAt(("New " + std::to_string(tick)).c_str(), 40.0 - tick));
        idle.panel->update(scanOf(items));
        idle.settle();
    }
    EXPECT_EQ(idle.filled() - filledBefore, 0U);
    EXPECT_EQ(idle.drawn() - drawnBefore, 0U);
}

TEST(PanelIdleWorkTest, OpeningAfterClosedRescansShowsTheLatestRowsAndTheSelection) {
    IdlePanel idle;
    idle.panel->update(scanOf({hiddenAt("A", 500), hiddenAt("B", 600), hiddenAt("C", 700)}));
    idle.present();
    idle.table().selectRow(1, false);
    ASSERT_EQ(idle.selectedApp(), "B");
    idle.close();
    // While closed, B moves to the far left and D comes behind the notch.
    idle.panel->update(scanOf({hiddenAt("A", 500), hiddenAt("B", 600), hiddenAt("C", 700)}));
    idle.panel->update(
        scanOf({hiddenAt("A", 500), hiddenAt("B", 100), hiddenAt("C", 700), hiddenAt("D", 800)}));

    idle.present();
    ASSERT_EQ(idle.panel->displayedItems().size(), 4U);
    EXPECT_EQ(idle.selectedApp(), "B");
    const QString shown[] = {"B", "A", "C", "D"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(idle.shownTitle(row), shown[row]) << "row " << row;
    }
}

// The panel reopens on its item, or on the first row when the item went away while it was
// closed: never on whatever item took its old row number.
TEST(PanelIdleWorkTest, AReopenedPanelSelectsItsItemOrElseTheFirstRow) {
    const auto scan = [](const std::vector<const char*>& apps) {
        std::vector<AXMenuBarItemRecord> items;
        for (const char* app : apps) {
            items.push_back(hiddenAt(app, 100.0 * static_cast<double>(items.size() + 1)));
        }
        return scanOf(items);
    };
    const struct {
        const char* name;
        // The scan after one of A alone, while closed.
        std::vector<const char*> latest;
        bool scopeSettingReread;
        const char* selected;
    } cases[] = {
        {"C gone", {"A", "B", "D"}, false, "A"},
        {"C gone, the scope setting read again", {"A", "B", "D"}, true, "A"},
        {"C back", {"A", "B", "D", "C"}, false, "C"},
    };
    for (const auto& each : cases) {
        IdlePanel idle;
        idle.panel->update(scan({"A", "B", "C"}));
        idle.present();
        idle.table().selectRow(2, false);
        idle.close();
        idle.panel->update(scan({"A"}));
        idle.panel->update(scan(each.latest));
        if (each.scopeSettingReread) {
            idle.panel->reloadScopeFromPreferences();
        }
        idle.present();
        EXPECT_EQ(idle.selectedApp(), each.selected) << each.name;
    }
}

TEST(PanelIdleWorkTest, AccessibilityGrantedWhileClosedShowsRowsOnOpening) {
    IdlePanel idle;
    idle.desktop.setTrusted(false);
    idle.panel->update(scanOf({hiddenAt("A", 500)}));
    idle.present();
    ASSERT_EQ(idle.panel->currentViewState().content, OverflowPanelContentState::missingPermission);
    idle.close();
    idle.desktop.setTrusted(true);
    idle.panel->update(scanOf({hiddenAt("A", 500), hiddenAt("B", 600)}));

    idle.present();
    auto& view = idle.panel->view();
    EXPECT_EQ(idle.panel->currentViewState().content, OverflowPanelContentState::rows);
    EXPECT_TRUE(view.scrollView->isVisibleTo(&view));
    EXPECT_FALSE(view.emptyContainer->isVisibleTo(&view));
    EXPECT_EQ(idle.shownTitle(1), "B");
}

// A rescan of the same items in the same order, each a fresh record as the scanner makes it,
// leaves the open panel as it is; only the header's scan age follows it.
TEST(PanelIdleWorkTest, AnUnchangedScanFillsNoRowAndKeepsSelectionScrollAndRecording) {
    IdlePanel idle;
    idle.panel->update(scanOf(twentyApps()));
    idle.present();
    auto& view = idle.panel->view();
    idle.table().selectRow(6, true);
    QScrollBar& scroller = *view.scrollView->verticalScrollBar();
    ASSERT_GT(scroller.value(), 0);
    const int scrolled = scroller.value();
    idle.panel->beginPerAppHotKeyCapture(idle.panel->displayedItems()[6],
                                         PerAppHotKeyTelemetrySource::quickOpenRow);
    const QString ageBefore = view.panelSubtitleLabel->text();
    const auto filledBefore = idle.filled();

    idle.now += 2min;
    idle.panel->update(scanOf(twentyApps()));
    idle.settle();

    EXPECT_EQ(idle.filled() - filledBefore, 0U);
    EXPECT_EQ(idle.selectedApp(), "App 6");
    EXPECT_EQ(scroller.value(), scrolled);
    ASSERT_TRUE(idle.panel->activeHotKeyCaptureItem());
    EXPECT_EQ(idle.panel->activeHotKeyCaptureItem()->appName, "App 6");
    EXPECT_EQ(idle.table().existingRowView(6)->hotKeyButton->toolTip(), "Press shortcut");
    EXPECT_NE(view.panelSubtitleLabel->text(), ageBefore);
}

TEST(PanelIdleWorkTest, AChangedScanFillsOnlyTheRowsItChanged) {
    const QString chord = QString::fromStdString(HotKeyFormatter::format(2, 0x0900));
    const struct {
        const char* name;
        // Changes the scan of A, B and C, or the stores.
        std::function<void(IdlePanel&, std::vector<AXMenuBarItemRecord>&)> change;
        // Rows filled again; -1 for every row that has a view.
        int refilled;
        // The row to look at and what it shows then.
        int row;
        QString title;
        QString subtitle;
    } changes[] = {
        {"a badge: C is pushed off screen, after the hidden ones as before",
         [](IdlePanel&, std::vector<AXMenuBarItemRecord>& items) {
             items[2].classification = pushedOffscreen;
         },
         1, 2, "C", "Pushed off screen"},
        {"a subtitle: B gets a shortcut",
         [](IdlePanel& idle, std::vector<AXMenuBarItemRecord>& items) {
             idle.hotKeys.assign(items[1], 2, 0x0900, idle.now);
         },
         1, 1, "B", "Hidden behind notch \u00B7 Shortcut " + chord},
        {"the order: B and C swap places",
         [](IdlePanel&, std::vector<AXMenuBarItemRecord>& items) {
             std::swap(items[1].frame, items[2].frame);
         },
         -1, 1, "C", "Hidden behind notch"},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        IdlePanel idle;
        std::vector<AXMenuBarItemRecord> items{hiddenAt("A", 500), hiddenAt("B", 600),
                                               hiddenAt("C", 700)};
        idle.panel->update(scanOf(items));
        idle.present();
        const auto filledBefore = idle.filled();
        change.change(idle, items);
        idle.panel->update(scanOf(items));
        idle.settle();
        const std::size_t refilled = change.refilled < 0
                                         ? idle.table().rowsWithViews().size()
                                         : static_cast<std::size_t>(change.refilled);
        EXPECT_EQ(idle.filled() - filledBefore, refilled);
        const auto* row = idle.table().existingRowView(change.row);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->titleLabel->text(), change.title);
        EXPECT_EQ(row->subtitleLabel->text(), change.subtitle);
    }
}

TEST(PanelIdleWorkTest, AnAppsIconIsDrawnOnceWhileItIsListed) {
    IdlePanel idle;
    idle.useAppIcons({{200, Qt::red}});
    auto finder = hiddenAt("Finder", 500);
    finder.pid = 200;
    std::vector<AXMenuBarItemRecord> items{finder, hiddenAt("A", 600), hiddenAt("B", 700)};
    idle.panel->update(scanOf(items));
    idle.present();
    ASSERT_EQ(idle.drawn(), 3U);
    EXPECT_EQ(idle.table().existingRowView(0)->iconView->pixmap().toImage().pixelColor(15, 15),
              QColor(Qt::red));

    // Reordered rows are filled again, and so are they on opening: no icon is drawn again.
    std::swap(items[1].frame, items[2].frame);
    const auto filledBefore = idle.filled();
    idle.panel->update(scanOf(items));
    idle.close();
    idle.present();
    EXPECT_GT(idle.filled(), filledBefore);
    EXPECT_EQ(idle.drawn(), 3U);
    EXPECT_EQ(idle.panel->rowIcons().size(), 3U);

    // B has gone, and its icon with it.
    items.erase(items.begin() + 2);
    idle.panel->update(scanOf(items));
    EXPECT_EQ(idle.panel->rowIcons().size(), 2U);
    idle.close();
}

// A rescan of the same rows fills again the row whose icon was drawn for something else: an app
// relaunched under a new process, or every row in view once the window moved to a screen of
// another pixel ratio.
TEST(PanelIdleWorkTest, ARescanRedrawsIconsDrawnForAnotherProcessOrPixelRatio) {
    const struct {
        const char* name;
        std::function<void(IdlePanel&, AXMenuBarItemRecord& finder)> change;
        // Rows filled again; -1 for every row that has a view.
        int refilled;
        QColor colour;
        qreal ratio;
    } changes[] = {
        {"Finder relaunched", [](IdlePanel&, AXMenuBarItemRecord& finder) { finder.pid = 201; }, 1,
         Qt::blue, 1},
        {"the window moved to the screen of pixel ratio 2",
         [](IdlePanel& idle, AXMenuBarItemRecord&) {
             moveToScreen(*idle.panel->rescueWindowController(), 1);
         },
         -1, Qt::red, 2},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        IdlePanel idle;
        idle.useAppIcons({{200, Qt::red}, {201, Qt::blue}});
        auto finder = hiddenAt("Finder", 500);
        finder.pid = 200;
        idle.panel->update(scanOf({finder, hiddenAt("A", 600)}));
        idle.present();
        change.change(idle, finder);
        const auto filledBefore = idle.filled();
        idle.panel->update(scanOf({finder, hiddenAt("A", 600)}));
        idle.settle();
        const std::size_t refilled = change.refilled < 0
                                         ? idle.table().rowsWithViews().size()
                                         : static_cast<std::size_t>(change.refilled);
        EXPECT_EQ(idle.filled() - filledBefore, refilled);
        const QPixmap icon = idle.table().existingRowView(0)->iconView->pixmap();
        EXPECT_EQ(icon.devicePixelRatio(), change.ratio);
        EXPECT_EQ(icon.toImage().pixelColor(icon.rect().center()), change.colour);
    }
}

// The symbols of the header, the empty state and the search field as the view shows them.
std::map<std::string, QImage> symbolImages(OverflowPanelView& view) {
    std::map<std::string, QImage> images{{"refresh", view.refreshButton->grab().toImage()},
                                         {"settings", view.settingsButton->grab().toImage()},
                                         {"empty", view.emptyIcon->grab().toImage()}};
    const auto* magnifier = view.searchField->findChild<QAction*>("panel.search.symbol");
    for (auto* button : view.searchField->findChildren<QToolButton*>()) {
        if (magnifier && button->defaultAction() == magnifier) {
            images["magnifier"] = button->grab().toImage();
        }
    }
    return images;
}

// The panel's symbols are drawn for the screen the view shows on, as sharp as on a panel built
// there: after a move, and when a panel moved away shows again in a new window.
TEST(PanelIdleWorkTest, TheSymbolsAreDrawnForTheScreenThePanelShowsOn) {
    const struct {
        const char* name;
        std::function<void(IdlePanel&)> show;
        int screen;
    } showings[] = {
        {"moved to the screen of pixel ratio 2",
         [](IdlePanel& idle) { moveToScreen(*idle.panel->rescueWindowController(), 1); }, 1},
        {"reopened after that",
         [](IdlePanel& idle) {
             moveToScreen(*idle.panel->rescueWindowController(), 1);
             idle.close();
             idle.present();
         },
         0},
    };
    for (const auto& showing : showings) {
        IdlePanel idle;
        idle.present();
        showing.show(idle);
        QWidget window;
        window.show();
        moveToScreen(window, showing.screen);
        OverflowPanelView builtThere(&window);
        builtThere.show();
        idle.settle();
        auto shown = symbolImages(idle.panel->view());
        auto sharp = symbolImages(builtThere);
        for (const char* name : {"refresh", "settings", "magnifier", "empty"}) {
            EXPECT_TRUE(!sharp[name].isNull() && shown[name] == sharp[name])
                << showing.name << ": " << name;
        }
    }
}

TEST(AppIconCacheTest, KeepsAtMostItsCapacityDroppingTheLeastRecentlyShown) {
    PanelFixture fixture;
    fixture.dependencies();
    AppIconCache cache(&fixture.desktop.workspace());
    const auto app = [](std::size_t index) {
        return hiddenAt(("App " + std::to_string(index)).c_str(), 100);
    };
    const QPixmap first = cache.icon(app(0), 1.0);
    for (std::size_t index = 1; index < AppIconCache::capacity + 20; ++index) {
        cache.icon(app(index), 1.0);
        // App 0 is shown all along.
        cache.icon(app(0), 1.0);
    }
    EXPECT_EQ(cache.size(), AppIconCache::capacity);
    EXPECT_EQ(cache.icon(app(0), 1.0).cacheKey(), first.cacheKey());
    // Another pixel ratio is another picture.
    const auto drawnBefore = cache.drawnCount();
    cache.icon(app(0), 2.0);
    EXPECT_EQ(cache.drawnCount(), drawnBefore + 1);
}

// Counts the paint events of the widget it watches.
struct PaintCount : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A cursor blink or a selection change repaints the widget it changes and never the whole
// panel's background: none under the search field, which paints all of its rectangle, and the
// part under a row.
TEST(PanelIdleWorkTest, SmallChangesPaintOnlyTheirPartOfThePanelsBackground) {
    const struct {
        const char* name;
        std::function<void(OverflowPanelView&)> change;
        std::function<QWidget*(OverflowPanelView&)> changed;
        bool backgroundUnder;
    } changes[] = {
        {"the search field's cursor blinks",
         [](OverflowPanelView& view) {
             // What the blink asks of the field, at once.
             view.searchField->repaint(
                 view.searchField->inputMethodQuery(Qt::ImCursorRectangle).toRect());
         },
         [](OverflowPanelView& view) -> QWidget* { return view.searchField; }, false},
        {"the selection moves down",
         [](OverflowPanelView& view) { view.tableView->selectRow(1, false); },
         [](OverflowPanelView& view) -> QWidget* { return view.tableView->existingRowView(1); },
         true},
    };
    IdlePanel idle;
    idle.panel->update(scanOf(twentyApps()));
    idle.present();
    auto& view = idle.panel->view();
    ASSERT_TRUE(view.searchField->hasFocus());
    const auto whole =
        static_cast<std::uint64_t>(view.width()) * static_cast<std::uint64_t>(view.height());
    for (const auto& change : changes) {
        PaintCount paints;
        change.changed(view)->installEventFilter(&paints);
        const auto before = view.backgroundPaintedArea();
        change.change(view);
        idle.settle();
        change.changed(view)->removeEventFilter(&paints);
        const auto painted = view.backgroundPaintedArea() - before;
        EXPECT_GE(paints.count, 1) << change.name;
        EXPECT_EQ(painted > 0, change.backgroundUnder) << change.name;
        EXPECT_LT(painted, whole / 2) << change.name;
    }
}

} // namespace
