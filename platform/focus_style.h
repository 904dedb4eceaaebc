// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

// The platform's own style, but for where the keyboard focus is, which always shows: a dotted
// ring inside a focused button, also before any key was pressed and whether or not the button
// is the default one, and a frame in a dark highlight colour round a focused text field.
class FocusStyle : public QProxyStyle {
    Q_OBJECT
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
