/*
 * Builds and updates one row widget of the quick-open list. The constructor creates the child
 * widgets, and configure styles them and lays them out once. After that, populate, or fill called
 * directly, pushes an OverflowRowContent into the labels, buttons and badge, and keeps a copy of
 * it. The render methods restyle one part in place and keep that copy in step, so filledContent
 * reports the shortcut button's live state. The row reports clicks only through its four
 * std::function callbacks, and each one is copied before it is called.
 */
#include "ui/QuickOpenPanel/OverflowRowView.h"

#include "Parlowen/QuickOpen/OverflowPanelCopy.h"
#include "Parlowen/Settings/L10n.h"
#include "ui/Design/ElidingLabel.h"
#include "ui/Design/TessalineDesign.h"
#include "ui/Design/TessalineFonts.h"
#include "ui/QuickOpenPanel/AppIconCache.h"
#include "ui/QuickOpenPanel/OverflowRowHotKeyButton.h"
#include "ui/QuickOpenPanel/PanelSymbols.h"
#include "ui/QuickOpenPanel/ReasonBadgeView.h"
#include "ui/QuickOpenPanel/SampleAppIconFactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

using namespace Parlowen;
using QelCore::VisibilityClassification;

// Side of the square shortcut and favourite buttons; buttonSymbolSize is the size asked of
// PanelSymbols::image for the symbol drawn inside them.
constexpr int buttonSize = 28;
constexpr int buttonSymbolSize = 13;

// Looks up a localized string by key, passing the English wording along with it, and converts the
// std::string result to QString.
QString text(std::string_view key, std::string_view english) {
    return QString::fromStdString(L10n::string(key, english));
}

// Like text, but passes the localized pattern and `argument` as a one-element list to
// L10n::format.
QString formatted(std::string_view key, std::string_view english, const QString& argument) {
    return QString::fromStdString(
        L10n::format(L10n::string(key, english), {argument.toStdString()}));
}

// Sets the accessible description and uses the tooltip wording for both the tooltip and the
// accessible name, so the two always match.
void describe(QAbstractButton& button, const QString& description, const QString& toolTip) {
    button.setAccessibleDescription(description);
    button.setToolTip(toolTip);
    button.setAccessibleName(toolTip);
}

// Hidden-behind-notch and pushed-offscreen both map to orange, visible maps to green and unknown
// maps to gray; the trailing return covers any value outside the listed enumerators.
ReasonBadgeView::Style badgeStyle(VisibilityClassification classification) {
    switch (classification) {
    case VisibilityClassification::hiddenBehindNotch:
    case VisibilityClassification::pushedOffscreen:
        return ReasonBadgeView::Style::orange;
    case VisibilityClassification::visible:
        return ReasonBadgeView::Style::green;
    case VisibilityClassification::unknown:
        return ReasonBadgeView::Style::gray;
    }
    return ReasonBadgeView::Style::gray;
}

} // namespace

// The children start without a parent; adding them to the layout in configure reparents them to
// this row, which then owns them.
OverflowRowView::OverflowRowView(const QString& identifier, QWidget* parent)
    : QWidget(parent), iconView(new QLabel), titleLabel(new Parlowen::ElidingLabel),
      subtitleLabel(new Parlowen::ElidingLabel), hotKeyButton(new OverflowRowHotKeyButton),
      favoriteButton(new PanelIconButton), badgeView(new ReasonBadgeView) {
    setObjectName(identifier);
    configure();
}

void OverflowRowView::configure() {
    using namespace Parlowen::TessalineDesign;
    // Fixed at rowHeight (64), the same height the table gives each row's rectangle.
    setFixedHeight(rowHeight);

    iconView->setObjectName(QStringLiteral("panel.row.icon"));
    iconView->setFixedSize(SampleAppIconFactory::iconSize, SampleAppIconFactory::iconSize);
    iconView->setAlignment(Qt::AlignCenter);

    titleLabel->setObjectName(QStringLiteral("panel.row.title"));
    titleLabel->setFont(Parlowen::TessalineFonts::font(13, QFont::DemiBold));
    subtitleLabel->setObjectName(QStringLiteral("panel.row.subtitle"));
    subtitleLabel->setFont(Parlowen::TessalineFonts::font(11));
    // The title takes the ink colour and the subtitle the muted one, set through WindowText on a
    // copy of each label's palette.
    for (auto [label, colour] :
         {std::pair{titleLabel, Palette::ink()}, std::pair{subtitleLabel, Palette::muted()}}) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, colour);
        label->setPalette(colours);
    }
    // Everything but the two buttons leaves its clicks to the row.
    for (QWidget* passive :
         std::initializer_list<QWidget*>{iconView, titleLabel, subtitleLabel, badgeView}) {
        passive->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    hotKeyButton->setObjectName(QStringLiteral("panel.row.hotkey"));
    favoriteButton->setObjectName(QStringLiteral("panel.row.favorite"));
    // The hotkey button is handled as a PanelIconButton here, so both buttons get the same 28 by
    // 28 square and corner radius 7.
    for (PanelIconButton* button : {static_cast<PanelIconButton*>(hotKeyButton), favoriteButton}) {
        button->setFixedSize(buttonSize, buttonSize);
        button->setCornerRadius(7);
    }
    // favoriteTapped reads onFavoriteToggle at click time, so a callback set after configure still
    // runs.
    QObject::connect(favoriteButton, &QAbstractButton::clicked, this, [this] { favoriteTapped(); });
    // takesChords is true only while recording: renderHotKeyRecording sets it and
    // renderHotKeyButton clears it again.
    hotKeyButton->takesChords = false;
    // The owner is told first, then the button takes the recording look; copying the callback
    // keeps it alive even if the owner replaces it during the call.
    hotKeyButton->onBeginCapture = [this] {
        if (auto callback = onHotKeyCaptureBegin) {
            callback();
        }
        renderHotKeyRecording();
    };
    // Passes the key code and modifier flags through unchanged; the row does not restyle here and
    // leaves that to the owner's next populate or renderHotKeyButton.
    hotKeyButton->onCapture = [this](std::uint32_t keyCode, std::uint32_t modifiers) {
        if (auto callback = onHotKeyCapture) {
            callback(keyCode, modifiers);
        }
    };

    // The stretches above and below centre the title and subtitle in the row's inner height of 48
    // (64 less the margins of 8 and 8).
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addStretch(1);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    texts->addStretch(1);

    // Left to right: the icon, the text column taking all spare width (stretch 1), then the hotkey
    // button, the star and the badge at their own sizes.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(10);
    layout->addWidget(iconView, 0, Qt::AlignVCenter);
    layout->addLayout(texts, 1);
    layout->addWidget(hotKeyButton, 0, Qt::AlignVCenter);
    layout->addWidget(favoriteButton, 0, Qt::AlignVCenter);
    layout->addWidget(badgeView, 0, Qt::AlignVCenter);
}

void OverflowRowView::populate(const AXMenuBarItemRecord& item, bool isFavorite,
                               const std::optional<QString>& shortcutText, bool isHotKeyRecording,
                               bool diagnosticLabelsEnabled, const QPixmap& appIcon) {
    // Reading the ratio here means a row on a 2x screen gets its content and icon drawn for 2x.
    const qreal ratio = devicePixelRatioF();
    fill(OverflowRowContent::make(item, isFavorite, shortcutText, isHotKeyRecording,
                                  diagnosticLabelsEnabled, ratio),
         AppIconCache::draw(item, appIcon, ratio));
}

void OverflowRowView::fill(const OverflowRowContent& shown, const QPixmap& icon) {
    // Must be set before renderBackground, which reads it; isSelectedForKeyboard keeps whatever
    // value it had.
    isVisualHighlight = shown.isVisualHighlight;
    renderBackground();
    titleLabel->setText(shown.title);
    subtitleLabel->setText(shown.subtitle);
    // A row filled while recording keeps the recording look instead of the assigned or unassigned
    // shortcut look.
    if (shown.isHotKeyRecording) {
        renderHotKeyRecording();
    } else {
        renderHotKeyButton(shown.shortcutText);
    }
    renderFavoriteButton(shown.isFavorite);
    // An item with no reason text gets an empty badge string, while the badge colour still follows
    // the classification.
    badgeView->render(
        QString::fromStdString(OverflowPanelCopy::reason(shown.classification).value_or("")),
        badgeStyle(shown.classification));
    iconView->setPixmap(icon);
    // Stored last: the render calls above change `content` only when it already holds a value, so
    // this assignment is what sets it on the first fill and replaces it whole later.
    content = shown;
}

void OverflowRowView::renderBackground() {
    using namespace Parlowen::TessalineDesign;
    QColor colour = Qt::transparent;
    // Keyboard selection wins over the visual highlight; with neither, the row is transparent and
    // paintEvent draws nothing unless the focus ring shows.
    if (isSelectedForKeyboard) {
        colour = Palette::rowSelection();
    } else if (isVisualHighlight) {
        colour = Palette::blueSoft();
        // The soft blue at 78% opacity.
        colour.setAlphaF(0.78f);
    }
    // A selection that moves repaints the two rows it changes, not every row in view.
    if (colour != background) {
        background = colour;
        update();
    }
}

void OverflowRowView::renderFavoriteButton(bool isFavorite) {
    using namespace Parlowen::TessalineDesign;
    // A favourite gets a filled orange star, any other item an outline star in the secondary label
    // colour, and the accessible text names the action a click would take.
    const QColor tint =
        isFavorite ? Palette::orange() : Parlowen::TessalineDesign::SystemColors::secondaryLabel();
    favoriteButton->setSymbol(
        PanelSymbols::image(isFavorite ? QStringLiteral("star.fill") : QStringLiteral("star"),
                            buttonSymbolSize, tint, devicePixelRatioF()));
    if (isFavorite) {
        describe(*favoriteButton, text("panel.row.favorite.remove", "Remove from Favorites"),
                 text("panel.row.favorite.remove.tooltip",
                      "Remove from Favorites: stop ranking higher in Quick Open"));
    } else {
        describe(
            *favoriteButton, text("panel.row.favorite.add", "Add to Favorites"),
            text("panel.row.favorite.add.tooltip", "Add to Favorites: rank higher in Quick Open"));
    }
}

void OverflowRowView::renderHotKeyButton(const std::optional<QString>& shortcutText) {
    using namespace Parlowen::TessalineDesign;
    // With a shortcut, the button shows a blue command symbol and text naming the shortcut;
    // without one, a gray keyboard symbol and a prompt to set one.
    if (shortcutText) {
        hotKeyButton->setSymbol(PanelSymbols::image(QStringLiteral("command"), buttonSymbolSize,
                                                    Palette::blue(), devicePixelRatioF()));
        describe(*hotKeyButton,
                 formatted("panel.row.hotkey.assigned", "Shortcut %@", *shortcutText),
                 formatted("panel.row.hotkey.assigned.tooltip", "Shortcut %@: click to change",
                           *shortcutText));
    } else {
        hotKeyButton->setSymbol(PanelSymbols::image(
            QStringLiteral("keyboard"), buttonSymbolSize,
            Parlowen::TessalineDesign::SystemColors::secondaryLabel(), devicePixelRatioF()));
        describe(*hotKeyButton, text("panel.row.hotkey.set", "Set shortcut"),
                 text("panel.row.hotkey.set.tooltip", "Set shortcut: click, then press keys"));
    }
    // Either way the recording background and chord capture are switched off.
    hotKeyButton->setBackground(Qt::transparent);
    hotKeyButton->takesChords = false;
    // Keeps filledContent in step with the button, so a later read sees the new shortcut and that
    // recording has ended.
    if (content) {
        content->shortcutText = shortcutText;
        content->isHotKeyRecording = false;
    }
}

void OverflowRowView::renderHotKeyRecording() {
    using namespace Parlowen::TessalineDesign;
    // The recording look: a blue keyboard symbol on soft blue, with the same prompt as description
    // and tooltip.
    hotKeyButton->setSymbol(PanelSymbols::image(QStringLiteral("keyboard"), buttonSymbolSize,
                                                Palette::blue(), devicePixelRatioF()));
    const auto recording = text("panel.row.hotkey.recording", "Press shortcut");
    describe(*hotKeyButton, recording, recording);
    hotKeyButton->setBackground(Palette::blueSoft());
    hotKeyButton->takesChords = true;
    if (content) {
        content->isHotKeyRecording = true;
    }
}

void OverflowRowView::clearCallbacks() {
    // The widgets and content stay; only the outgoing hooks go, so a recycled or released row can
    // no longer call its former owner.
    onHotKeyCaptureBegin = nullptr;
    onFavoriteToggle = nullptr;
    onHotKeyCapture = nullptr;
    onActivate = nullptr;
}

void OverflowRowView::paintEvent(QPaintEvent*) {
    // A transparent row with no ring leaves the parent's background showing.
    if (background.alpha() == 0 && !showsFocusRing) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, background);
    if (showsFocusRing) {
        QPainterPath ring;
        // Inset by 1 with radius 7, so the 2-pixel pen covers pixels 0 to 2 and stays inside the
        // row's radius-8 fill.
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
        painter.setPen(QPen(Parlowen::TessalineDesign::Palette::blue(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ring);
    }
}

void OverflowRowView::mousePressEvent(QMouseEvent* event) {
    // Copies: activating may reload the rows and hand this row new callbacks.
    if (auto callback = onActivate) {
        event->accept();
        callback();
        return;
    }
    // With no onActivate, the press goes to QWidget's default handling instead of being accepted
    // here.
    QWidget::mousePressEvent(event);
}

void OverflowRowView::favoriteTapped() {
    // Copied before the call, for the same reason as in mousePressEvent.
    if (auto callback = onFavoriteToggle) {
        callback();
    }
}
