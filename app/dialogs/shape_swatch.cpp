/*
 * Paints a rounded rectangle from four stored properties and emits pressed on a left click. Each
 * setter stores its value and calls update(), which only schedules the repaint that paintEvent
 * later does.
 */
#include "app/dialogs/shape_swatch.h"

#include <QMouseEvent>

#include "platform/canvas.h"

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::SetPenColor(platform::TColor colour)
{
    penColor_ = colour;
    update();
}

void TShape::SetPenStyle(int style)
{
    penStyle_ = style;
    update();
}

void TShape::SetBrushColor(platform::TColor colour)
{
    brushColor_ = colour;
    update();
}

void TShape::SetPenWidth(int width)
{
    penWidth_ = width;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    // Drawn through our canvas so the dashes match the entities' own pens.
    platform::PainterCanvas canvas(this);
    platform::Pen pen;
    pen.color = penColor_;
    // A number outside 0 to 5 is drawn solid, while PenStyle() still returns it unchanged.
    pen.style = penStyle_ >= 0 && penStyle_ <= 5 ? platform::PenStyle(penStyle_) : platform::PenStyle::Solid;
    pen.width = penWidth_;
    canvas.SetPen(pen);
    platform::Brush brush;
    brush.color = brushColor_;
    canvas.SetBrush(brush);
    const int w = width();
    const int h = height();
    // A quarter of the shorter side, in whole pixels: 65 by 25 gives 6.
    const int corner = std::min(w, h) / 4;
    canvas.RoundRect(0, 0, w, h, corner, corner);
}

void TShape::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit pressed();
    QWidget::mousePressEvent(event);
}
