#include "ui/QuickOpenPanel/PanelSearchField.h"

#include "ui/Design/TessalineDesign.h"

#include <QAction>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>

namespace {

// What Qt keeps between a line edit's contents and its line, across and down.
constexpr int horizontalMargin = 2;
constexpr int verticalMargin = 1;
// The field's own fill and the panel's around it, under the prompt too: Qt blends text on an
// opaque colour otherwise than on a transparent picture.
constexpr Qt::GlobalColor fill = Qt::white;
// The border's width and the room between it and the line, across.
constexpr int borderWidth = 1;
constexpr int padding = 6;

} // namespace

PanelSearchField::PanelSearchField(QWidget* parent) : QLineEdit(parent) {
    // The field draws its own background and border. Qt's frame is off, and the base colour Qt
    // fills with is clear, so that what the field drew first stays. It sits on the panel's white
    // and paints all of its rectangle, the corners outside its border white too, so that Qt paints
    // nothing under it.
    setFrame(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setTextMargins(borderWidth + padding, borderWidth, borderWidth + padding, borderWidth);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    const QColor ink = Parlowen::TessalineDesign::Palette::ink();
    colours.setColor(QPalette::Text, ink);
    // The prompt in the text's colour at half strength.
    QColor prompt = ink;
    prompt.setAlpha(128);
    colours.setColor(QPalette::PlaceholderText, prompt);
    setPalette(colours);
    QAction* clearAction =
        addAction(style()->standardIcon(QStyle::SP_LineEditClearButton), TrailingPosition);
    clearAction->setObjectName(QStringLiteral("panel.search.clear"));
    clearAction->setVisible(false);
    connect(clearAction, &QAction::triggered, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, [this, clearAction](const QString& text) {
        clearAction->setVisible(!text.isEmpty());
        if (!quiet && onQueryChanged) {
            onQueryChanged(text);
        }
    });
}

void PanelSearchField::replaceQuietly(const QString& text) {
    const QScopedValueRollback rollback(quiet, true);
    setText(text);
}

void PanelSearchField::placeCaretAtEnd() {
    setCursorPosition(static_cast<int>(text().size()));
    deselect();
    setComposing(false);
}

void PanelSearchField::setPrompt(const QString& prompt) {
    if (prompt == promptText) {
        return;
    }
    promptText = prompt;
    promptDirection = prompt.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    picture = {};
    setAccessibleDescription(prompt);
    update();
}

void PanelSearchField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clear();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PanelSearchField::inputMethodEvent(QInputMethodEvent* event) {
    setComposing(!event->preeditString().isEmpty());
    QLineEdit::inputMethodEvent(event);
}

void PanelSearchField::setComposing(bool composes) {
    if (composes != composing) {
        composing = composes;
        update();
    }
}

bool PanelSearchField::showsPrompt() const {
    return !promptText.isEmpty() && text().isEmpty() && !composing &&
           !((alignment() & Qt::AlignHCenter) && hasFocus());
}

void PanelSearchField::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        const QRegion& region = event->region();
        for (const QRect& area : region) {
            painter.fillRect(area, fill);
        }
        // A paint clear of the border and the corners (the caret's blink) needs no border.
        if (!Parlowen::TessalineDesign::clearOfEdgesAndCorners(region, rect(), borderWidth,
                                                               cornerRadius)) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Parlowen::TessalineDesign::Palette::line(), borderWidth));
            constexpr qreal middle = borderWidth / 2.0;
            painter.drawRoundedRect(QRectF(rect()).adjusted(middle, middle, -middle, -middle),
                                    cornerRadius - middle, cornerRadius - middle);
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
        if (showsPrompt()) {
            paintPrompt(painter);
        }
    }
    QLineEdit::paintEvent(event);
}

void PanelSearchField::paintPrompt(QPainter& painter) {
    // The rectangle Qt lays the line out in: the style's contents less the text margins and
    // the side buttons that show (the search symbol ahead, the clear button behind).
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins textMargins = this->textMargins();
    QMargins margins = textMargins;
    for (const QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (!button->isVisibleTo(this)) {
            continue;
        }
        const QRect area = button->geometry();
        if (area.center().x() < width() / 2) {
            margins.setLeft(std::max(margins.left(), textMargins.left() + area.right() + 1));
        } else {
            margins.setRight(
                std::max(margins.right(), textMargins.right() + width() - area.left()));
        }
    }
    const QRect line = contents.marginsRemoved(margins);

    const Qt::Alignment alignment = QStyle::visualAlignment(promptDirection, this->alignment());
    const QColor colour = palette().placeholderText().color();
    const int width = line.width() - 2 * horizontalMargin;
    const qreal ratio = devicePixelRatioF();
    if (picture.pixmap.isNull() || picture.font != font() || picture.colour != colour.rgba() ||
        picture.width != width || picture.devicePixelRatio != ratio ||
        picture.alignment != alignment) {
        const QFontMetrics metrics = fontMetrics();
        picture.font = font();
        picture.colour = colour.rgba();
        picture.width = width;
        picture.devicePixelRatio = ratio;
        picture.alignment = alignment;
        picture.lineHeight = std::max(metrics.boundingRect(promptText).height(), metrics.height());
        picture.pixmap = QPixmap(QSize(std::max(width, 1), picture.lineHeight) * ratio);
        picture.pixmap.setDevicePixelRatio(ratio);
        picture.pixmap.fill(fill);
        QPainter pen(&picture.pixmap);
        pen.setFont(font());
        pen.setPen(colour);
        pen.setLayoutDirection(promptDirection);
        pen.drawText(QRect(0, 0, width, picture.lineHeight), static_cast<int>(alignment),
                     metrics.elidedText(promptText, Qt::ElideRight, width));
        ++picturesDrawn;
    }
    int top = 0;
    switch (this->alignment() & Qt::AlignVertical_Mask) {
    case Qt::AlignBottom:
        top = line.y() + line.height() - picture.lineHeight - verticalMargin;
        break;
    case Qt::AlignTop:
        top = line.y() + verticalMargin;
        break;
    default:
        top = line.y() + (line.height() - picture.lineHeight + 1) / 2;
        break;
    }
    const QPoint at(line.x() + horizontalMargin, top);
    // Qt clips the line to its rectangle, which only a field too short for it needs.
    if (line.contains(QRect(at, picture.pixmap.deviceIndependentSize().toSize()))) {
        painter.drawPixmap(at, picture.pixmap);
        return;
    }
    painter.save();
    painter.setClipRect(line, Qt::IntersectClip);
    painter.drawPixmap(at, picture.pixmap);
    painter.restore();
}
