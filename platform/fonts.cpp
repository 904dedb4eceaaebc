// SPDX-License-Identifier: MIT
#include "platform/fonts.h"

#include <QDynamicPropertyChangeEvent>
#include <QFontInfo>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <array>

namespace {

struct StandIn {
    const char* windows;
    const char* substitute;
    int stretch;  // percent of the stand-in's natural width
};

// No substitute is itself a key here, so a font already replaced matches no row and is not
// narrowed twice.
constexpr std::array<StandIn, 2> stand_ins = {{
    {"MS Sans Serif", "DejaVu Sans", 88},
    {"Lucida Console", "DejaVu Sans Mono", 100},
}};

}  // namespace

// QFontInfo tells the family the system really resolves to: if that is the named one, the font is
// installed and stays.
QFont stand_in_font(const QFont& named) {
    for (const StandIn& s : stand_ins) {
        const QString windows = QString::fromLatin1(s.windows);
        if (named.family() != windows || QFontInfo(named).family() == windows) continue;
        QFont font = named;
        font.setFamilies(QStringList{QString::fromLatin1(s.substitute)});
        font.setStretch(s.stretch);
        return font;
    }
    return named;
}

// A widget with neither is left alone, to go on inheriting its form's font. A FontHeight of -13
// gives 13 pixels; zero or above keeps the size.
void apply_font(QWidget* widget) {
    const bool own = widget->testAttribute(Qt::WA_SetFont);
    const QVariant height = widget->property("FontHeight");
    if (!own && !height.isValid()) return;
    QFont font = stand_in_font(widget->font());
    if (height.isValid() && height.toInt() < 0) font.setPixelSize(-height.toInt());
    widget->setFont(font);
}

// The type is checked first, since the cast holds only for that event.
bool font_height_set(const QEvent* event) {
    return event->type() == QEvent::DynamicPropertyChange &&
           static_cast<const QDynamicPropertyChangeEvent*>(event)->propertyName() == "FontHeight";
}
