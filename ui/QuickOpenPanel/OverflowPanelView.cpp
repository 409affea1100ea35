/*
 * Builds the Quick Open panel's widgets once in the constructor: each configure step sets up one
 * region, arrange() stacks header, content and footer in one vertical layout, and drawSymbols()
 * renders the symbol pixmaps. The render and show methods then apply text and visibility that the
 * controller works out. The view's own state is the pixel ratio the symbols were drawn for, so a
 * screen change redraws them only when the ratio differs, the empty state's symbol name, and the
 * running total of background painted in paintEvent.
 */
#include "ui/QuickOpenPanel/OverflowPanelView.h"

#include "Parlowen/Settings/L10n.h"
#include "ui/Design/ElidingLabel.h"
#include "ui/Design/TessalineDesign.h"
#include "ui/Design/TessalineFonts.h"
#include "ui/Design/TessalineSecondaryButton.h"
#include "ui/QuickOpenPanel/PanelIconButton.h"
#include "ui/QuickOpenPanel/PanelKeyboardTableView.h"
#include "ui/QuickOpenPanel/PanelScopeControl.h"
#include "ui/QuickOpenPanel/PanelSearchField.h"
#include "ui/QuickOpenPanel/PanelSymbols.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cstdint>

namespace {

using namespace Parlowen::TessalineDesign;

// The empty state's symbol is drawn at 38 points and centred in a 42-point label.
constexpr int emptyIconBox = 42;
constexpr int emptyIconSymbol = 38;
// Header icon buttons are 36 by 32 with a 14-point symbol inside.
constexpr int iconButtonWidth = 36;
constexpr int iconButtonHeight = 32;
constexpr int iconButtonSymbol = 14;
constexpr int searchSymbolSize = 14;
constexpr int searchFieldHeight = 30;
// Shared by both footer labels and the footer row, so the labels fill the row's height.
constexpr int footerHeight = 52;
constexpr int emptyBodyWidth = 290;

// Looks up a localized string by key, passing the English text along, and converts the result to a
// QString.
QString text(std::string_view key, std::string_view english) {
    return QString::fromStdString(Parlowen::L10n::string(key, english));
}

// Changes only the WindowText role, on a copy of the widget's palette, so its other roles stay as
// they were.
void setTextColour(QWidget& widget, const QColor& colour) {
    QPalette colours = widget.palette();
    colours.setColor(QPalette::WindowText, colour);
    widget.setPalette(colours);
}

// tertiaryLabelColor: black at 26 %.
QColor tertiaryLabelColour() {
    return QColor(0, 0, 0, 66);
}

// A horizontal layout with no margins; the caller adds it to a widget or a parent layout, which
// then owns it.
QHBoxLayout* bareRow(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// Members are built in the header's declaration order; visualRowsLayout is made on
// visualRowsContainer, which is declared before it. Most children start without a parent and are
// taken over by the layouts set up in arrange().
OverflowPanelView::OverflowPanelView(QWidget* parent)
    : QWidget(parent), headerContainer(new QWidget), panelTitleLabel(new Parlowen::ElidingLabel),
      panelSubtitleLabel(new Parlowen::ElidingLabel), refreshButton(new PanelIconButton),
      settingsButton(new PanelIconButton), searchField(new PanelSearchField),
      scopeControl(new PanelScopeControl),
      headerSeparator(preferenceSeparator(QStringLiteral("panel.header-separator"), panelWidth)),
      contentContainer(new QWidget), scrollView(new QScrollArea),
      tableView(new PanelKeyboardTableView), visualRowsContainer(new QWidget),
      visualRowsLayout(new QVBoxLayout(visualRowsContainer)), emptyContainer(new QWidget),
      emptyIcon(new QLabel), emptyLabel(new QLabel), emptyBodyLabel(new QLabel),
      emptyActionButton(new QPushButton),
      footerSeparator(preferenceSeparator(QStringLiteral("panel.footer-separator"), panelWidth)),
      footerRow(new QWidget), footerStatusLabel(new Parlowen::ElidingLabel),
      quickAccessHintLabel(new Parlowen::ElidingLabel), hotKeyConflictActions(new QWidget),
      replaceHotKeyButton(new Parlowen::TessalineSecondaryButton),
      chooseAnotherHotKeyButton(new Parlowen::TessalineSecondaryButton) {
    setObjectName(QStringLiteral("panel"));
    setFixedSize(panelWidth, panelHeight);
    // The background and rounded border come from paintEvent, not from a style sheet.
    setAttribute(Qt::WA_StyledBackground, false);
    configureSearchField();
    configureHeader();
    configureTable();
    configureEmptyState();
    configureFooter();
    arrange();
    // Must follow configureSearchField, which creates the searchSymbol action this fills.
    // symbolsRatio starts at 0, so this first call always draws.
    drawSymbols();
}

bool OverflowPanelView::event(QEvent* event) {
    // Qt tells each widget of a window that moved to another screen; a showing may put the view
    // in a window on another screen than its last one.
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show) {
        // drawSymbols returns at once when the ratio is unchanged, so repeated Show events cost
        // one comparison.
        drawSymbols();
    }
    return QWidget::event(event);
}

void OverflowPanelView::drawSymbols() {
    const qreal ratio = devicePixelRatioF();
    // A plain comparison against the last ratio: moving from a 2.0 screen to a 1.0 screen redraws
    // every symbol at 1.0; moving back redraws them at 2.0.
    if (ratio == symbolsRatio) {
        return;
    }
    symbolsRatio = ratio;
    const QColor tint = SystemColors::secondaryLabel();
    refreshButton->setSymbol(
        PanelSymbols::image(QStringLiteral("arrow.clockwise"), iconButtonSymbol, tint, ratio));
    settingsButton->setSymbol(
        PanelSymbols::image(QStringLiteral("gearshape"), iconButtonSymbol, tint, ratio));
    searchSymbol->setIcon(QIcon(
        PanelSymbols::image(QStringLiteral("magnifyingglass"), searchSymbolSize, tint, ratio)));
    // The empty state's symbol is redrawn here too, at the new ratio.
    showEmptySymbol();
}

void OverflowPanelView::showEmptySymbol() {
    // Symbols are kept once drawn: the same one is the same pixmap, and a rescan that keeps the
    // empty state repaints nothing.
    const QPixmap symbol =
        PanelSymbols::image(emptySymbol, emptyIconSymbol, Palette::green(), devicePixelRatioF());
    // Equal cache keys mean the label already holds this pixmap, so setPixmap is skipped.
    if (symbol.cacheKey() != emptyIcon->pixmap().cacheKey()) {
        emptyIcon->setPixmap(symbol);
    }
}

int OverflowPanelView::tableWidth() const {
    // With the fixed width of 440 this gives 440 − 28 = 412, the same as the value used while the
    // view has no width.
    return width() > 0 ? width() - tableInset : tableWidthWithoutView;
}

void OverflowPanelView::configureSearchField() {
    searchField->setObjectName(QStringLiteral("panel.search"));
    searchField->setPrompt(text("quick_open.search.placeholder", "Search menu bar apps..."));
    searchField->setFont(Parlowen::TessalineFonts::font(13));
    searchField->setFixedHeight(searchFieldHeight);
    // The action starts with an empty icon; drawSymbols sets the magnifying glass once the pixel
    // ratio is known, which is why the pointer is kept.
    searchSymbol = searchField->addAction(QIcon(), QLineEdit::LeadingPosition);
    searchSymbol->setObjectName(QStringLiteral("panel.search.symbol"));
}

// One label serves as accessible name, description and tooltip. White is the unfocused background
// that renderHeaderButtonFocus sets back.
void OverflowPanelView::configureIconButton(PanelIconButton& button, const QString& label,
                                            const QString& identifier) {
    button.setObjectName(identifier);
    button.setAccessibleName(label);
    button.setAccessibleDescription(label);
    button.setToolTip(label);
    button.setBackground(Qt::white);
    button.setBorder(Palette::line());
    button.setCornerRadius(7);
    button.setFixedSize(iconButtonWidth, iconButtonHeight);
    // A click leaves the keyboard focus where it was, as a Mac button does; Tab still reaches it.
    button.setFocusPolicy(Qt::TabFocus);
}

void OverflowPanelView::configureHeader() {
    headerContainer->setObjectName(QStringLiteral("panel.header"));
    panelTitleLabel->setObjectName(QStringLiteral("panel.title"));
    panelTitleLabel->setFont(Parlowen::TessalineFonts::font(14, QFont::DemiBold));
    setTextColour(*panelTitleLabel, Palette::ink());
    panelSubtitleLabel->setObjectName(QStringLiteral("panel.subtitle"));
    panelSubtitleLabel->setFont(Parlowen::TessalineFonts::font(11));
    // A subtitle longer than the header's width (the shortcut setup's) takes a second line.
    panelSubtitleLabel->setMaximumLineCount(2);
    setTextColour(*panelSubtitleLabel, Palette::muted());

    configureIconButton(*refreshButton, text("panel.refresh", "Refresh"),
                        QStringLiteral("panel.refresh"));
    configureIconButton(*settingsButton, text("panel.preferences", "Preferences\u2026"),
                        QStringLiteral("panel.preferences"));

    scopeControl->setObjectName(QStringLiteral("panel.scope-control"));
    scopeControl->hiddenTitle = text("panel.scope.hidden", "Hidden");
    scopeControl->allRightSideTitle = text("panel.scope.all_right_side", "Menu bar apps");

    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    titles->addWidget(panelTitleLabel);
    titles->addWidget(panelSubtitleLabel);

    auto* buttons = bareRow(2);
    buttons->addWidget(refreshButton, 0, Qt::AlignVCenter);
    buttons->addWidget(settingsButton, 0, Qt::AlignVCenter);

    auto* topRow = bareRow(8);
    // The titles column takes stretch 1, so the labels absorb the spare width and elide, while the
    // buttons keep their fixed size at the right.
    topRow->addLayout(titles, 1);
    topRow->addLayout(buttons);

    // Top row, search field and scope control, stacked 12 points apart.
    auto* header = new QVBoxLayout(headerContainer);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    header->addLayout(topRow);
    header->addWidget(searchField);
    header->addWidget(scopeControl);
}

void OverflowPanelView::configureTable() {
    scrollView->setObjectName(QStringLiteral("panel.scroll"));
    scrollView->setWidget(tableView);
    // The table is not resized to the viewport: it keeps the size it sets itself, and with both
    // scroll bars off the scroll area shows none.
    scrollView->setWidgetResizable(false);
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Viewport, scroll area and table all leave their background unfilled, so the panel's white
    // from paintEvent shows through.
    scrollView->viewport()->setAutoFillBackground(false);
    scrollView->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    tableView->setAutoFillBackground(false);

    visualRowsContainer->setObjectName(QStringLiteral("panel.visual-row-stack"));
    visualRowsLayout->setContentsMargins(0, 0, 0, 0);
    // The preview rows use the table's row spacing.
    visualRowsLayout->setSpacing(PanelKeyboardTableView::rowSpacing);
    visualRowsLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Preview rows stay hidden until showContent asks for them.
    visualRowsContainer->hide();
}

void OverflowPanelView::configureEmptyState() {
    emptyContainer->setObjectName(QStringLiteral("panel.empty"));
    emptyIcon->setObjectName(QStringLiteral("panel.empty.icon"));
    emptyIcon->setFixedSize(emptyIconBox, emptyIconBox);
    emptyIcon->setAlignment(Qt::AlignCenter);

    emptyLabel->setObjectName(QStringLiteral("panel.empty.title"));
    emptyLabel->setAlignment(Qt::AlignHCenter);
    emptyLabel->setFont(Parlowen::TessalineFonts::font(14, QFont::DemiBold));
    setTextColour(*emptyLabel, SystemColors::label());
    emptyLabel->setText(text("panel.empty.title", "No hidden icons right now."));

    emptyBodyLabel->setObjectName(QStringLiteral("panel.empty.body"));
    emptyBodyLabel->setAlignment(Qt::AlignHCenter);
    emptyBodyLabel->setFont(Parlowen::TessalineFonts::font(12));
    emptyBodyLabel->setFixedWidth(emptyBodyWidth);
    // The body keeps a fixed 290-point width and at most four lines.
    limitLines(emptyBodyLabel, 4);
    setTextColour(*emptyBodyLabel, tertiaryLabelColour());
    // These default texts stand until renderEmptyState replaces them.
    emptyBodyLabel->setText(text("panel.empty", "Nothing hidden behind the notch right now."));

    emptyActionButton->setObjectName(QStringLiteral("panel.empty.action"));
    emptyActionButton->setFont(Parlowen::TessalineFonts::font(13));
    // Shown only when renderEmptyState receives an action title.
    emptyActionButton->hide();

    auto* layout = new QVBoxLayout(emptyContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    layout->addWidget(emptyLabel, 0, Qt::AlignHCenter);
    layout->addWidget(emptyBodyLabel, 0, Qt::AlignHCenter);
    layout->addWidget(emptyActionButton, 0, Qt::AlignHCenter);
    emptyContainer->hide();
}

void OverflowPanelView::configureFooter() {
    footerRow->setObjectName(QStringLiteral("panel.footer"));
    footerStatusLabel->setObjectName(QStringLiteral("panel.footer.status"));
    quickAccessHintLabel->setObjectName(QStringLiteral("panel.footer.quick-access"));
    for (Parlowen::ElidingLabel* label : {footerStatusLabel, quickAccessHintLabel}) {
        label->setFont(Parlowen::TessalineFonts::font(11));
        setTextColour(*label, Palette::muted());
        label->setFixedHeight(footerHeight);
    }
    // The status is left-aligned and the hint right-aligned, so in one row they sit at opposite
    // ends.
    footerStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The footer's height holds three lines: a long message wraps before it is cut.
    footerStatusLabel->setMaximumLineCount(3);
    quickAccessHintLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The hint asks for its whole text; the status line takes the rest and is cut first.
    quickAccessHintLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Hidden until renderFooter receives a non-empty status.
    footerStatusLabel->hide();

    hotKeyConflictActions->setObjectName(QStringLiteral("panel.hotkey.conflict"));
    replaceHotKeyButton->setObjectName(QStringLiteral("panel.hotkey.replace"));
    replaceHotKeyButton->setText(text("quick_open.hotkey.replace", "Replace"));
    chooseAnotherHotKeyButton->setObjectName(QStringLiteral("panel.hotkey.choose-another"));
    chooseAnotherHotKeyButton->setText(text("quick_open.hotkey.choose_another", "Choose another"));
    for (QPushButton* button : {replaceHotKeyButton, chooseAnotherHotKeyButton}) {
        styleSecondaryButton(button);
        // The footer's small buttons: the secondary look at the footer's text size, so the
        // titles fit their fixed widths.
        button->setFont(Parlowen::TessalineFonts::font(11, QFont::DemiBold));
    }
    // Fixed sizes for the two conflict buttons, both 28 points tall to sit centred in the 52-point
    // row.
    replaceHotKeyButton->setFixedSize(74, 28);
    chooseAnotherHotKeyButton->setFixedSize(124, 28);
    auto* actions = bareRow(6);
    hotKeyConflictActions->setLayout(actions);
    actions->addWidget(replaceHotKeyButton, 0, Qt::AlignVCenter);
    actions->addWidget(chooseAnotherHotKeyButton, 0, Qt::AlignVCenter);
    // The conflict buttons stay hidden until renderFooter asks for them in place of the hint.
    hotKeyConflictActions->hide();

    auto* row = bareRow(6);
    footerRow->setLayout(row);
    // The status label alone has stretch 1, so it takes whatever width the conflict actions or
    // hint leave.
    row->addWidget(footerStatusLabel, 1);
    row->addWidget(hotKeyConflictActions, 0, Qt::AlignVCenter);
    row->addWidget(quickAccessHintLabel);
    footerRow->setFixedHeight(footerHeight);
}

void OverflowPanelView::arrange() {
    contentContainer->setObjectName(QStringLiteral("panel.content"));
    auto* content = new QGridLayout(contentContainer);
    content->setContentsMargins(0, 0, 0, 0);
    // The scroll area and the empty state share grid cell (0, 0): they overlap, and showContent
    // decides which is visible.
    content->addWidget(scrollView, 0, 0);
    // Pinned to the top and clipped at the bottom, never squeezed: placed by hand.
    visualRowsContainer->setParent(contentContainer);
    content->addWidget(emptyContainer, 0, 0, Qt::AlignCenter);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Wraps a widget in a row with the given side and top margins and no bottom margin, then
    // appends it to the root.
    const auto inset = [&](QWidget* widget, int side, int top) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(side, top, side, 0);
        row->addWidget(widget);
        root->addLayout(row);
    };
    inset(headerContainer, 16, 16);
    root->addSpacing(12);
    root->addWidget(headerSeparator);
    // The 14-point side margins make the content 440 − 2 × 14 = 412 wide, the table width that
    // tableInset assumes.
    inset(contentContainer, 14, 0);
    // count() − 1 is the index of the content row just added, so the panel's spare height goes to
    // the content and not to header or footer.
    root->setStretch(root->count() - 1, 1);
    root->addWidget(footerSeparator);
    inset(footerRow, 16, 0);
}

void OverflowPanelView::renderHeader(const QString& title, const QString& subtitle,
                                     bool scopeControlVisible,
                                     Parlowen::OverflowPanelScope selectedScope) {
    panelTitleLabel->setText(title);
    panelSubtitleLabel->setText(subtitle);
    // The scope control is repainted only when the scope changes; its visibility is set on every
    // call.
    if (scopeControl->selectedScope != selectedScope) {
        scopeControl->selectedScope = selectedScope;
        scopeControl->update();
    }
    scopeControl->setVisible(scopeControlVisible);
}

void OverflowPanelView::renderEmptyState(const Parlowen::OverflowPanelEmptyState& empty) {
    // The symbol name is stored first, because showEmptySymbol reads it and draws it at the
    // current ratio.
    emptySymbol = QString::fromStdString(empty.symbolName);
    showEmptySymbol();
    emptyLabel->setText(QString::fromStdString(empty.title));
    emptyBodyLabel->setText(QString::fromStdString(empty.body));
    // Without an action title the button gets empty text and is hidden.
    emptyActionButton->setText(QString::fromStdString(empty.actionTitle.value_or("")));
    emptyActionButton->setVisible(empty.actionTitle.has_value());
}

void OverflowPanelView::showContent(bool tableVisible, bool previewRowsVisible, bool emptyVisible) {
    // Each flag is applied to its own widget; nothing here enforces that only one is set.
    scrollView->setVisible(tableVisible);
    visualRowsContainer->setVisible(previewRowsVisible);
    emptyContainer->setVisible(emptyVisible);
}

void OverflowPanelView::placeVisualRows() {
    // Placed at the content's top-left with the table's width and the height the rows ask for; a
    // taller stack is cut off by the content, not shrunk.
    visualRowsContainer->setGeometry(0, 0, tableWidth(), visualRowsLayout->sizeHint().height());
}

void OverflowPanelView::renderFooter(const QString& quickAccessHint, const QString& status,
                                     bool showsConflictActions) {
    quickAccessHintLabel->setText(quickAccessHint);
    // The hint and the conflict buttons take turns: exactly one of them is visible after each
    // call.
    quickAccessHintLabel->setVisible(!showsConflictActions);
    hotKeyConflictActions->setVisible(showsConflictActions);
    footerStatusLabel->setText(status);
    footerStatusLabel->setVisible(!status.isEmpty());
}

void OverflowPanelView::renderHeaderButtonFocus(const QWidget* focused) {
    for (PanelIconButton* button : {refreshButton, settingsButton}) {
        // Compared by pointer: a null focus, or focus on any other widget, leaves both buttons
        // white.
        button->setBackground(button == focused ? Palette::focusSoft() : QColor(Qt::white));
        button->update();
    }
}

// Only what Qt asks for: a blinking cursor, a hovered button or a selected row repaints its own
// rectangle. Clear of the border and of the rounded corners the background is plain white; the
// rounded shape is drawn only when a rectangle reaches the edge, clipped to what Qt asks for.
void OverflowPanelView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRegion& region = event->region();
    constexpr int inset = 2;
    // The region counts as inside when it keeps 2 points from every edge and 14 (radius 12 plus
    // the inset) from each corner, so plain rectangle fills cannot touch the border or the curves.
    const bool inside = clearOfEdgesAndCorners(region, rect(), inset, cornerRadius + inset);
    const auto areaOf = [](const QRect& area) {
        // Widened before multiplying, so a large rectangle's area and the running total are not
        // held in int.
        return static_cast<std::uint64_t>(area.width()) * static_cast<std::uint64_t>(area.height());
    };
    if (inside) {
        for (const QRect& area : region) {
            painter.fillRect(area, Qt::white);
            // Each rectangle of the region is counted, so the total reflects what was asked for,
            // not the whole view.
            paintedBackgroundArea += areaOf(area);
        }
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by a quarter point so the half-point pen, centred on the path, stays within the
    // widget's rectangle.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius,
                         cornerRadius);
    painter.fillPath(shape, Qt::white);
    painter.setPen(QPen(Palette::line(), 0.5));
    painter.drawPath(shape);
    // The painter clips to the event's region, yet the whole view's area is counted.
    paintedBackgroundArea += areaOf(rect());
}
