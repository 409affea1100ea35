/*
 * Shows a long list with only a few widgets. Row positions are plain arithmetic on a 72-point
 * pitch (64 high plus 8 apart). tile keeps row views only for the rows around the visible part of
 * an enclosing QScrollArea and fills each new view through populateRow. Views that scroll out are
 * hidden, lose their callbacks and are kept as spares, at most four of them; any others are
 * deleted later. tile runs on reload, when the table moves or resizes, and when the viewport
 * resizes, which an event filter watches. The selection is a plain index, and the focus ring
 * follows both the selection and the focus.
 */
#include "ui/QuickOpenPanel/PanelKeyboardTableView.h"

#include "ui/QuickOpenPanel/OverflowRowView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollArea>

#include <algorithm>

namespace {

constexpr int rowPitch = PanelKeyboardTableView::rowHeight + PanelKeyboardTableView::rowSpacing;
// Views kept aside for reuse beyond those on screen.
constexpr std::size_t maximumSpareViews = 4;

// Returns null when no ancestor is a QScrollArea, and the table then counts as entirely in view.
QScrollArea* enclosingScrollArea(const QWidget* widget) {
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent)) {
            return area;
        }
    }
    return nullptr;
}

} // namespace

PanelKeyboardTableView::PanelKeyboardTableView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("panel.table"));
    setFocusPolicy(Qt::StrongFocus);
}

PanelKeyboardTableView::~PanelKeyboardTableView() {
    if (watchedViewport) {
        watchedViewport->removeEventFilter(this);
    }
}

int PanelKeyboardTableView::heightFor(int rows) {
    // For example, 3 rows take 3 × 64 + 2 × 8 = 208, with no spacing after the last row.
    return rows <= 0 ? 0 : rows * rowHeight + (rows - 1) * rowSpacing;
}

QRect PanelKeyboardTableView::rectOfRow(int row) const {
    // Row 3, for example, spans y 216 to 279 across the full width; the gap below it, up to 288,
    // has no view.
    return QRect(0, row * rowPitch, width(), rowHeight);
}

void PanelKeyboardTableView::reloadData(int count) {
    // A negative count becomes 0, and a selection past the new end is dropped without calling
    // onSelectionChanged.
    rowCount = std::max(0, count);
    if (selected >= rowCount) {
        selected = -1;
    }
    // Every view is filled afresh: the items behind the indices may all have changed.
    for (auto it = views.begin(); it != views.end();) {
        if (it->first >= rowCount) {
            // Views past the new end are released rather than kept as spares.
            release(it->second);
            it = views.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [row, view] : views) {
        fill(*view, row);
    }
    // tile runs after the refill, so the views it creates are filled once, not twice.
    tile();
}

void PanelKeyboardTableView::reloadRow(int row) {
    if (auto* view = existingRowView(row)) {
        fill(*view, row);
    }
}

void PanelKeyboardTableView::fill(OverflowRowView& view, int row) {
    // Counted even when populateRow is unset.
    ++filledRows;
    if (populateRow) {
        populateRow(view, row);
    }
}

void PanelKeyboardTableView::selectRow(int row, bool scrollToVisible) {
    if (row < 0 || row >= rowCount) {
        return;
    }
    // Selecting the row that is already selected still calls onSelectionChanged.
    selected = row;
    if (scrollToVisible) {
        scrollRowToVisible(row);
    }
    showFocusRing();
    if (auto callback = onSelectionChanged) {
        callback();
    }
}

void PanelKeyboardTableView::deselectAll() {
    selected = -1;
    showFocusRing();
    if (auto callback = onSelectionChanged) {
        callback();
    }
}

void PanelKeyboardTableView::scrollRowToVisible(int row) {
    if (auto* area = enclosingScrollArea(this); area && row >= 0 && row < rowCount) {
        const QRect target = rectOfRow(row);
        // The middle of the row and half its height either way: the whole row, to the pixel
        // (QRect's centre lies half a pixel above the middle).
        area->ensureVisible(target.center().x(), target.top() + rowHeight / 2, 0, rowHeight / 2);
    }
}

void PanelKeyboardTableView::moveSelection(int delta, int initialRow) {
    if (rowCount == 0) {
        return;
    }
    // For example, with 5 rows and nothing selected, moveUp starts at row 4; with row 0 selected,
    // a delta of -1 clamps to 0 rather than wrapping.
    const int target = selected >= 0 ? selected + delta : initialRow;
    selectRow(std::clamp(target, 0, rowCount - 1), true);
}

int PanelKeyboardTableView::rowAt(QPoint point) const {
    if (point.y() < 0 || point.x() < 0 || point.x() >= width()) {
        return -1;
    }
    // Integer division by 72, so y 70 falls in row 0 and y 75 in row 1; a row's gap counts as that
    // row, and rows past the count give -1.
    const int row = point.y() / rowPitch;
    return row < rowCount ? row : -1;
}

void PanelKeyboardTableView::mousePressEvent(QMouseEvent* event) {
    // Row views take the clicks on themselves; only a click between them arrives here, and it
    // activates once, through this path alone.
    const int row = rowAt(event->position().toPoint());
    if (row < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    selectRow(row, false);
    if (auto callback = onRowClick) {
        callback(row);
    }
}

OverflowRowView* PanelKeyboardTableView::existingRowView(int row) const {
    const auto found = views.find(row);
    return found == views.end() ? nullptr : found->second;
}

std::vector<int> PanelKeyboardTableView::rowsWithViews() const {
    std::vector<int> rows;
    rows.reserve(views.size());
    for (const auto& entry : views) {
        rows.push_back(entry.first);
    }
    return rows;
}

std::pair<int, int> PanelKeyboardTableView::rowsInView() const {
    if (rowCount == 0) {
        // The empty range {0, -1} makes tile's placing loop run zero times.
        return {0, -1};
    }
    int top = 0;
    int bottom = height();
    // Inside a scroll area the parent is the viewport, and -y() is the scroll offset. For example,
    // scrolled 300 in a 400-high viewport: rows 300/72 - 1 = 3 through 700/72 + 1 = 10, clamped to
    // the rows.
    if (const QWidget* viewport = parentWidget(); viewport && enclosingScrollArea(this)) {
        top = -y();
        bottom = top + viewport->height();
    }
    // One row more on each side, so a small scroll shows rows that are ready.
    const int first = std::max(0, top / rowPitch - 1);
    const int last = std::min(rowCount - 1, bottom / rowPitch + 1);
    return {first, last};
}

void PanelKeyboardTableView::tile() {
    watchViewport();
    const auto [first, last] = rowsInView();
    for (auto it = views.begin(); it != views.end();) {
        // Out-of-range views are hidden, lose their callbacks and become spares, keeping their old
        // content until their next fill.
        if (it->first < first || it->first > last) {
            it->second->hide();
            it->second->clearCallbacks();
            spareViews.push_back(it->second);
            it = views.erase(it);
        } else {
            ++it;
        }
    }
    for (int row = first; row <= last; ++row) {
        auto [entry, created] = views.try_emplace(row, nullptr);
        // Only views just taken for the row are filled; views already in place keep their content
        // and are only placed and shown again.
        if (created) {
            entry->second = takeView();
            fill(*entry->second, row);
        }
        entry->second->setGeometry(rectOfRow(row));
        entry->second->show();
    }
    // Trimmed only after the new rows have taken their views, so the spares are used first.
    while (spareViews.size() > maximumSpareViews) {
        release(spareViews.back());
        spareViews.pop_back();
    }
    showFocusRing();
}

void PanelKeyboardTableView::showFocusRing() {
    for (const auto& [row, view] : views) {
        // The ring shows only while the table itself has the focus, and only views whose state
        // changes repaint.
        const bool ring = hasFocus() && row == selected;
        if (view->showsFocusRing != ring) {
            view->showsFocusRing = ring;
            view->update();
        }
    }
}

void PanelKeyboardTableView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // A selection of -1 is ignored by scrollRowToVisible's range check.
    scrollRowToVisible(selected);
    showFocusRing();
}

void PanelKeyboardTableView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    showFocusRing();
}

// A reused spare comes back with its old content and no callbacks; the caller fills it. New views
// are children of the table.
OverflowRowView* PanelKeyboardTableView::takeView() {
    if (!spareViews.empty()) {
        auto* view = spareViews.back();
        spareViews.pop_back();
        return view;
    }
    return new OverflowRowView(QStringLiteral("overflow.row"), this);
}

void PanelKeyboardTableView::release(OverflowRowView* view) {
    // The view may be the one whose click started this reload: take it out of the list now and
    // let the event loop delete it once its handler has returned.
    view->clearCallbacks();
    view->hide();
    view->deleteLater();
}

void PanelKeyboardTableView::watchViewport() {
    // The viewport is taken to be the direct parent, and only while a scroll area encloses the
    // table; resizing it changes which rows are in view without moving the table.
    QWidget* viewport = enclosingScrollArea(this) ? parentWidget() : nullptr;
    if (viewport == watchedViewport) {
        return;
    }
    if (watchedViewport) {
        watchedViewport->removeEventFilter(this);
    }
    watchedViewport = viewport;
    if (watchedViewport) {
        watchedViewport->installEventFilter(this);
    }
}

void PanelKeyboardTableView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    tile();
}

void PanelKeyboardTableView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    tile();
}

bool PanelKeyboardTableView::eventFilter(QObject* watched, QEvent* event) {
    // Retiles on the viewport's resizes, and the base result lets the event continue to the
    // viewport.
    if (watched == watchedViewport && event->type() == QEvent::Resize) {
        tile();
    }
    return QWidget::eventFilter(watched, event);
}
