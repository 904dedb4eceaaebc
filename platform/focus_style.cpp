#include "platform/focus_style.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPen>
#include <QStyleOption>

namespace {

// A line one pixel wide just inside rect.
void outline(QPainter* painter, const QRect& rect, const QColor& color, Qt::PenStyle style) {
    painter->save();
    QPen pen(color, 1, style);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();
}

}  // namespace

void FocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    // Many styles mark a focused button only once a key has moved the focus, and alike with the
    // default button; the ring shows to a mouse user and before the first key too.
    if (element == CE_PushButton && (option->state & State_HasFocus)) {
        constexpr int inside_bevel = 3;
        outline(painter,
                option->rect.adjusted(inside_bevel, inside_bevel, -inside_bevel, -inside_bevel),
                option->palette.color(QPalette::ButtonText), Qt::DotLine);
    }
}

void FocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // Darker than the highlight, as a focused one-line edit's frame is, and so unlike selected
    // text beside it.
    constexpr int darker = 125;
    if (element == PE_Frame && (option->state & State_HasFocus) &&
        qobject_cast<const QAbstractScrollArea*>(widget))
        outline(painter, option->rect, option->palette.color(QPalette::Highlight).darker(darker),
                Qt::SolidLine);
}
