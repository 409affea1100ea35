/*
 * Shared look helpers for the windows. Labels get plain text, a font and one colour set on every
 * text role. Buttons get style sheets built from a common shape fragment plus a disabled-title
 * rule. Geometry helpers centre a text line in a box, check a paint region against a rounded
 * shape's insets, and move windows to the middle of a screen. Widgets created here belong to the
 * `parent` passed in.
 */
#include "ui/Design/TessalineDesign.h"

#include "ui/Design/CenteredTextMargins.h"
#include "ui/Design/ElidingLabel.h"
#include "ui/Design/TessalineFonts.h"
#include "ui/Design/TessalineSecondaryButton.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#include <algorithm>

namespace Parlowen::TessalineDesign {

namespace {

constexpr char16_t ideographicFullStop = u'\u3002';

// Only the two ends of a string are checked with this, so inner stops and spaces stay.
bool isTrimmed(QChar character) {
    return character.isSpace() || character == u'.' || character == ideographicFullStop;
}

// All three roles get the colour, so it holds whether the widget draws as a label, as editable
// text or as a button title.
void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QLabel* plainLabel(QLabel* label, const QFont& font, const QColor& color) {
    stylePlainLabel(*label, font, color);
    return label;
}

// The part of both button styles that does not change with state: shape, text and no focus
// ring.
QString buttonShape(const QColor& text) {
    // HexArgb keeps alpha in the name; QColor(0, 0, 0, 64), for example, becomes "#40000000".
    return QStringLiteral("border-radius: 7px; padding: 4px 14px; min-height: 20px; outline: none; "
                          "color: %1;")
        .arg(text.name(QColor::HexArgb));
}

// A disabled button's title is drawn in the disabled text colour.
QString disabledTitle() {
    return QStringLiteral("QPushButton:disabled { color: %1; }")
        .arg(SystemColors::disabledText().name(QColor::HexArgb));
}

} // namespace

void stylePlainLabel(QLabel& label, const QFont& font, const QColor& color) {
    label.setTextFormat(Qt::PlainText);
    label.setFont(font);
    setTextColor(&label, color);
}

QLabel* pageTitle(const QString& text, QWidget* parent) {
    auto* label = plainLabel(new QLabel(text, parent), TessalineFonts::font(18, QFont::DemiBold),
                             SystemColors::label());
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

int heightOfLines(const QFontMetrics& metrics, int lines) {
    // A 2^20-pixel square never forces a wrap, so the height comes only from the joined lines: 3
    // gives "x\nx\nx". A count below 1 is measured as one line.
    return metrics
        .boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextWordWrap,
                      QStringList(std::max(1, lines), QStringLiteral("x")).join(u'\n'))
        .height();
}

void limitLines(QLabel* label, int lines) {
    label->setWordWrap(true);
    // The height is measured in the current font, so a later font change does not update the
    // limit.
    label->setMaximumHeight(heightOfLines(label->fontMetrics(), lines));
}

QString introText(const QString& text) {
    qsizetype first = 0;
    qsizetype end = text.size();
    // `end > first` keeps the two scans from crossing, so an all-trimmed string gives an empty
    // result. " Done. " gives "Done", and "a.b." gives "a.b".
    while (first < end && isTrimmed(text[first])) {
        ++first;
    }
    while (end > first && isTrimmed(text[end - 1])) {
        --end;
    }
    return text.mid(first, end - first);
}

QLabel* introLabel(const QString& text, QWidget* parent) {
    auto* label = plainLabel(new QLabel(introText(text), parent), TessalineFonts::font(12),
                             SystemColors::secondaryLabel());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Lines past the third are cut off, not shown.
    limitLines(label, introLabelMaximumLines);
    return label;
}

QRectF centeredTextRect(const QRectF& bounds, qreal textHeight, qreal opticalYOffset) {
    const qreal extra = bounds.height() - textHeight;
    // The negated test also returns `bounds` for an exact fit and for a NaN height. With height 30
    // and text 16, extra is 14, so the top moves down by 7 plus the offset.
    if (!(extra > 0)) {
        return bounds;
    }
    QRectF centered = bounds;
    centered.setHeight(textHeight);
    centered.moveTop(bounds.top() + extra / 2 + opticalYOffset);
    return centered;
}

bool clearOfEdgesAndCorners(const QRegion& region, const QRect& bounds, int edge, int corner) {
    // One inset band is narrow across and the other narrow down; either one avoids the corner
    // squares. Each rectangle must fit wholly inside one band, and an empty region passes.
    const QRect across = bounds.adjusted(edge, corner, -edge, -corner);
    const QRect down = bounds.adjusted(corner, edge, -corner, -edge);
    return std::all_of(region.begin(), region.end(), [&](const QRect& area) {
        return across.contains(area) || down.contains(area);
    });
}

void verticallyCenterText(QLineEdit* field, qreal opticalYOffset) {
    // The horizontal bits are kept and any vertical alignment is replaced.
    field->setAlignment((field->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    CenteredTextMargins::of(field)->setOpticalYOffset(opticalYOffset);
}

QLabel* centeredTitleLabel(const QString& title, QWidget* parent) {
    auto* label = plainLabel(new ElidingLabel(title, parent),
                             TessalineFonts::font(13, QFont::DemiBold), Palette::grayText());
    // This name is how installCenteredTitlebarLabel finds the label again.
    label->setObjectName(QString::fromLatin1(centeredTitleIdentifier));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void installCenteredTitlebarLabel(QWidget* window, const QString& title) {
    window->setWindowTitle(title);
    // Only the first matching descendant is updated. Without one, just the window title changes.
    if (auto* label = window->findChild<QLabel*>(QString::fromLatin1(centeredTitleIdentifier))) {
        label->setText(title);
    }
}

void centerOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // With no screen at all the window stays where it is. Subtracting the rect's centre puts the
    // window's centre on the free area's centre.
    if (screen != nullptr) {
        window->move(screen->availableGeometry().center() - window->rect().center());
    }
}

QWidget* preferenceSeparator(const std::optional<QString>& identifier, int width, QWidget* parent) {
    auto* separator = new QWidget(parent);
    if (identifier) {
        separator->setObjectName(*identifier);
    }
    separator->setFixedSize(width, 1);
    // Without auto-fill a plain QWidget paints no background, so the line would not show.
    separator->setAutoFillBackground(true);
    QPalette palette = separator->palette();
    palette.setColor(QPalette::Window, Palette::line());
    separator->setPalette(palette);
    return separator;
}

void stylePrimaryButton(QPushButton* button) {
    button->setFont(TessalineFonts::font(13, QFont::DemiBold));
    // The focus shows as a light ring inside the blue, where no window background can hide it.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border: 2px solid %1; %2 }"
                       " QPushButton:focus { border-color: %3; } %4")
            .arg(Palette::blue().name(), buttonShape(Qt::white), Palette::focusSoft().name(),
                 disabledTitle()));
}

QString secondaryButtonStyleSheet(const QColor& background, const QColor& border) {
    return QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2; %3 } %4")
        .arg(background.name(), border.name(), buttonShape(Palette::ink()), disabledTitle());
}

void styleSecondaryButton(QPushButton* button) {
    button->setFont(TessalineFonts::font(13, QFont::DemiBold));
    button->setStyleSheet(secondaryButtonStyleSheet(Qt::white, Palette::line()));
    // A plain QPushButton casts to null and keeps only the style sheet.
    if (auto* secondary = qobject_cast<TessalineSecondaryButton*>(button)) {
        secondary->updateSecondaryFocusAppearance();
    }
}

} // namespace Parlowen::TessalineDesign
