/*
 * A flat button that paints an optional rounded fill, an optional one-pixel border and a centred
 * symbol pixmap, with no text and no style frame. Each setter stores part of the look and
 * schedules a repaint, and paintEvent draws everything from those fields.
 */
#include "ui/QuickOpenPanel/PanelIconButton.h"

#include <QPainter>
#include <QPainterPath>

PanelIconButton::PanelIconButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
}

// The setters repaint only on a change: rows set their buttons again on every selection move.
void PanelIconButton::setSymbol(const QPixmap& image) {
    // Compared by cacheKey: setting the same pixmap again skips the repaint, while a separately
    // created pixmap has another key and repaints.
    if (image.cacheKey() == symbol.cacheKey()) {
        return;
    }
    symbol = image;
    update();
}

void PanelIconButton::setBackground(const QColor& colour) {
    if (colour == background) {
        return;
    }
    background = colour;
    update();
}

void PanelIconButton::setBorder(std::optional<QColor> colour) {
    border = colour;
    update();
}

void PanelIconButton::setCornerRadius(qreal radius) {
    cornerRadius = radius;
    update();
}

QSize PanelIconButton::sizeHint() const {
    // The current size, which the rows fix at 28 by 28.
    return size();
}

void PanelIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With a border, the shape is inset half a pixel so the 1-pixel stroke lies fully inside the
    // widget.
    const QRectF bounds = border ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(shape, background);
    if (border) {
        painter.setPen(QPen(*border, 1));
        painter.drawPath(shape);
    }
    if (!symbol.isNull()) {
        // Centred by logical size, so a 2x symbol of 26 device pixels counts as 13.
        const QSizeF imageSize = symbol.deviceIndependentSize();
        const QPointF origin((width() - imageSize.width()) / 2,
                             (height() - imageSize.height()) / 2);
        painter.drawPixmap(origin, symbol);
    }
}
