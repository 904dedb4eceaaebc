// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>

// What the files of the text view share, and nothing else needs.
namespace text_view {

// Room around the text, as a plain text widget leaves it.
inline constexpr int margin = 4;

// One visual line, laid out alone.
struct LineLayout {
    QTextLayout layout;
    QTextLine line;

    LineLayout(const QString& text, const QFont& font) : layout(text, font) {
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        lay_out();
    }
    // As the platform's plain text layout has its lines: a fallback font's leading counts.
    void lay_out() {
        layout.beginLayout();
        line = layout.createLine();
        line.setLeadingIncluded(true);
        layout.endLayout();
        line.setPosition(QPointF(0, 0));
    }
};

}  // namespace text_view
