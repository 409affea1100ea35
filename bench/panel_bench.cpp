// The Quick Open panel's hot paths on the offscreen platform, with 500 items: a keystroke in the
// search field up to the re-laid-out list, and a new scan reaching the panel (p95 at most 16 ms);
// the hub's call up to the panel's window shown (at most 100 ms); a row's activation up to the
// runner's first action, the 0.15 s wait excluded (at most 5 ms). Each repetition times one event.
// Then what an idle tick costs: one scan of the sample desktop, and one `update` with the scan
// it had before (the sample desktop's items, and 500), the panel closed and shown, with the rows
// filled and the icons drawn per update; and one blink of the search field's caret, which the
// open panel does twice a second (run it with QT_QPA_PLATFORM=xcb under Xvfb to count the
// window's flush too).
#include "Parlowen/Hotkeys/PerAppHotKeyStore.h"
#include "Parlowen/Opening/CompatibilityStore.h"
#include "Parlowen/QuickOpen/FavoriteMenuBarItemStore.h"
#include "Parlowen/QuickOpen/QuickOpenSearchMatcher.h"
#include "Parlowen/QuickOpen/RecentMenuBarItemStore.h"
#include "Parlowen/Scanning/MenuBarScanner.h"
#include "Parlowen/Settings/AppPreferences.h"
#include "Parlowen/Status/ScanStatusStore.h"
#include "bench/OffscreenBenchmarkMain.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/NotificationCenter.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/VirtualRunLoop.h"
#include "ui/QuickOpenPanel/OverflowPanelController.h"
#include "ui/QuickOpenPanel/OverflowPanelView.h"
#include "ui/QuickOpenPanel/PanelKeyboardTableView.h"
#include "ui/QuickOpenPanel/PanelSearchField.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace {

using namespace Parlowen;

constexpr int itemCount = 500;

ScanSnapshot scanOfManyItems() {
    using enum QelCore::VisibilityClassification;
    ScanSnapshot snapshot;
    for (int index = 0; index < itemCount; ++index) {
        AXMenuBarItemRecord item;
        item.id = UUID::random();
        item.appName = "App " + std::to_string(index);
        item.title = index % 3 == 0 ? "" : "Status " + std::to_string(index);
        item.bundleIdentifier = "com.example.app" + std::to_string(index);
        item.role = "AXMenuBarItem";
        item.subrole = "AXMenuExtra";
        item.sourceHint = QelCore::FixtureMenuBarItemSourceHint::menuExtra;
        item.classification = index % 4 == 0 ? hiddenBehindNotch : visible;
        item.frame = platform::CGRect{100.0 + index * 3, 0, 22, 24};
        item.isStatusCandidate = true;
        item.notes = {"source=menuExtra"};
        snapshot.items.push_back(std::move(item));
    }
    return snapshot;
}

struct Panel {
    std::shared_ptr<platform::InMemoryUserDefaults> defaults =
        std::make_shared<platform::InMemoryUserDefaults>();
    AppPreferences preferences{defaults};
    RecentMenuBarItemStore recents{defaults};
    FavoriteMenuBarItemStore favorites{defaults};
    PerAppHotKeyStore hotKeys{defaults};
    CompatibilityStore compatibility{defaults};
    platform::NotificationCenter notifications;
    ScanStatusStore status{notifications};
    // When the runner was asked to open an item, in real time.
    std::optional<std::chrono::steady_clock::time_point> runnerCalledAt;
    platform::sim::VirtualClock clock;
    platform::sim::VirtualRunLoop loop{clock};
    platform::sim::SimulatedDesktop desktop{platform::sim::SimulatedDesktop::defaultDescription(),
                                            loop};
    std::unique_ptr<OverflowPanelController> controller;

    // `shownAlone`: the view shown by itself over 500 items, as the event benchmarks have it.
    explicit Panel(bool shownAlone = true) {
        OverflowPanelController::Dependencies dependencies;
        dependencies.preferences = &preferences;
        dependencies.recentStore = &recents;
        dependencies.favoriteStore = &favorites;
        dependencies.perAppHotKeyStore = &hotKeys;
        dependencies.now = [] { return Date{}; };
        dependencies.accessibilityTrustChecker = [] { return true; };
        dependencies.workspace = &desktop.workspace();
        dependencies.mainLoop = &loop;
        dependencies.compatibilityStore = &compatibility;
        dependencies.statusStore = &status;
        dependencies.actionRunner = [this](const AXMenuBarItemRecord&) {
            runnerCalledAt = std::chrono::steady_clock::now();
            return std::vector<QelCore::ActionAttemptLog>{};
        };
        dependencies.telemetrySampler = [](QuickOpenActionOutcome) { return true; };
        dependencies.telemetryReporter = [](const QuickOpenTelemetryEvent&) {};
        controller = std::make_unique<OverflowPanelController>(std::move(dependencies));
        if (shownAlone) {
            controller->view().show();
            controller->update(scanOfManyItems());
            settle();
        }
    }

    // Runs the layout and paint work the event loop would do before the next frame.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// A panel kept across a benchmark's repetitions. Never destroyed: its widgets must not end after
// the application, which ends when the benchmarks are done.
Panel& lastingPanel() {
    return *new Panel;
}

double p95(const std::vector<double>& samples) {
    auto sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
}

void BM_SearchKeystroke(benchmark::State& state) {
    static Panel& panel = lastingPanel();
    auto* field = panel.controller->view().searchField;
    // Type and erase "app 1" by turns, so queries widen and narrow.
    static const char keys[] = "app 1";
    static int step = 0;
    for (auto _ : state) {
        const int position = step % 10;
        if (position < 5) {
            QTest::keyClick(field, keys[position]);
        } else {
            QTest::keyClick(field, Qt::Key_Backspace);
        }
        Panel::settle();
        ++step;
    }
    state.counters["rows"] = static_cast<double>(panel.controller->displayedItems().size());
}

void BM_UpdateWithNewScan(benchmark::State& state) {
    static Panel& panel = lastingPanel();
    for (auto _ : state) {
        state.PauseTiming();
        auto scan = scanOfManyItems();
        state.ResumeTiming();
        panel.controller->update(scan);
        Panel::settle();
    }
}

double millisecondsSince(std::chrono::steady_clock::time_point start,
                         std::chrono::steady_clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void BM_PresentPanel(benchmark::State& state) {
    static Panel& panel = lastingPanel();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        panel.controller->presentInRescueWindow();
        Panel::settle();
        state.SetIterationTime(millisecondsSince(start, std::chrono::steady_clock::now()) / 1000);
        panel.controller->closeCurrentPresentation();
        Panel::settle();
    }
}

void BM_ActivationToRunner(benchmark::State& state) {
    static Panel& panel = lastingPanel();
    for (auto _ : state) {
        panel.controller->presentInRescueWindow();
        Panel::settle();
        panel.runnerCalledAt.reset();
        const auto start = std::chrono::steady_clock::now();
        panel.controller->activateRow(0);
        // Virtual time: the 0.15 s step costs no real time, only the loop's own work.
        panel.loop.runFor(OverflowPanelController::actionDelay);
        if (!panel.runnerCalledAt) {
            state.SkipWithError("the runner was not called");
            break;
        }
        state.SetIterationTime(millisecondsSince(start, *panel.runnerCalledAt) / 1000);
        panel.loop.runFor(std::chrono::seconds(6));
        Panel::settle();
    }
}

// The sample desktop's scan, as the poller runs it at every tick.
ScanSnapshot sampleDesktopScan(Panel& panel) {
    return MenuBarScanner::scan(panel.desktop.services(), std::nullopt, true);
}

void BM_ScanSampleDesktop(benchmark::State& state) {
    Panel panel(false);
    std::size_t items = 0;
    for (auto _ : state) {
        const ScanSnapshot scan = sampleDesktopScan(panel);
        items = scan.items.size();
        benchmark::DoNotOptimize(scan);
    }
    state.counters["items"] = static_cast<double>(items);
}

// One idle tick's `update`: a scan of what the panel already shows, its records made afresh as
// the scanner makes them. Arguments: the sample desktop's items (0) or 500 (1); the panel closed
// (0) or shown in its window (1).
void BM_UpdateWithUnchangedScan(benchmark::State& state) {
    Panel panel(false);
    const auto scanOnce = [&] {
        return state.range(0) == 0 ? sampleDesktopScan(panel) : scanOfManyItems();
    };
    const ScanSnapshot scans[] = {scanOnce(), scanOnce()};
    auto& controller = *panel.controller;
    controller.update(scans[0]);
    controller.presentInRescueWindow();
    Panel::settle();
    if (state.range(1) == 0) {
        controller.closeCurrentPresentation();
        Panel::settle();
    }
    const auto& table = *controller.view().tableView;
    const auto filledBefore = table.filledRowCount();
    const auto drawnBefore = controller.rowIcons().drawnCount();
    std::size_t tick = 0;
    for (auto _ : state) {
        controller.update(scans[++tick % 2]);
        Panel::settle();
    }
    const auto perUpdate = [&](std::uint64_t count) {
        return static_cast<double>(count) / static_cast<double>(state.iterations());
    };
    state.counters["items"] = static_cast<double>(scans[0].items.size());
    state.counters["rows"] = static_cast<double>(controller.displayedItems().size());
    state.counters["rows_filled"] = perUpdate(table.filledRowCount() - filledBefore);
    state.counters["icons_drawn"] = perUpdate(controller.rowIcons().drawnCount() - drawnBefore);
    controller.closeCurrentPresentation();
    Panel::settle();
}

// One blink of the search field's caret on the shown panel, nothing typed: the field's own blink
// timer fires and the window paints what it marked. The blink's timer is found through the event
// dispatcher, as the line control keeps its id to itself.
void BM_CaretBlink(benchmark::State& state) {
    Panel panel(false);
    auto& controller = *panel.controller;
    controller.update(sampleDesktopScan(panel));
    controller.presentInRescueWindow();
    Panel::settle();
    auto* field = controller.view().searchField;
    QWidget* window = field->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window) || !QTest::qWaitForWindowActive(window)) {
        state.SkipWithError("the panel is not shown");
        return;
    }
    field->setFocus();
    Panel::settle();
    QObject* blinker = nullptr;
    int timerId = 0;
    for (QObject* child : field->children()) {
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(child);
        if (!timers.isEmpty()) {
            blinker = child;
            timerId = timers.front().timerId;
        }
    }
    if (!blinker) {
        state.SkipWithError("the caret does not blink");
        return;
    }
    for (auto _ : state) {
        QTimerEvent blink(timerId);
        QCoreApplication::sendEvent(blinker, &blink);
        Panel::settle();
    }
    controller.closeCurrentPresentation();
    Panel::settle();
}

// One event per repetition, reported by its mean, median and p95; the timed events measure
// their own span (`manual`) where the loop's set-up around them must not count.
void registerEventBenchmark(const char* name, void (*function)(benchmark::State&), int repetitions,
                            bool manual) {
    auto* registered = benchmark::RegisterBenchmark(name, function)
                           ->Unit(benchmark::kMillisecond)
                           ->Iterations(1)
                           ->Repetitions(repetitions)
                           ->ComputeStatistics("p95", p95)
                           ->ReportAggregatesOnly(true);
    if (manual) {
        registered->UseManualTime();
    }
}

} // namespace

int main(int argc, char** argv) {
    return runOffscreenBenchmarks(argc, argv, [] {
        // As the program does at start: the transliterator is built away from the main thread.
        std::thread(Parlowen::QuickOpenSearchMatcher::warmUp).detach();
        registerEventBenchmark("BM_PresentPanel", BM_PresentPanel, 50, true);
        registerEventBenchmark("BM_ActivationToRunner", BM_ActivationToRunner, 50, true);
        registerEventBenchmark("BM_SearchKeystroke", BM_SearchKeystroke, 200, false);
        registerEventBenchmark("BM_UpdateWithNewScan", BM_UpdateWithNewScan, 200, false);
        benchmark::RegisterBenchmark("BM_ScanSampleDesktop", BM_ScanSampleDesktop)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_UpdateWithUnchangedScan", BM_UpdateWithUnchangedScan)
            ->ArgNames({"many", "shown"})
            ->ArgsProduct({{0, 1}, {0, 1}})
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_CaretBlink", BM_CaretBlink)->Unit(benchmark::kMicrosecond);
    });
}
