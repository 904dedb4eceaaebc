// SPDX-License-Identifier: MIT
#include "platform/text_view/selection_units.h"

#include <algorithm>

namespace selection_units {

Stretch follow_edit(Stretch stretch, qsizetype from, qsizetype to, qsizetype added,
                    bool keeps_ends_at_start) {
    if (stretch == none) return none;
    // As the platform's text cursors follow an edit: the removal first, which draws what it
    // took to its start, then the insertion there, which carries along each end that stands
    // after it, and one at it unless the insertion keeps the cursors there (the undoing of a
    // removal that kept them).
    const auto followed = [&](qsizetype at) {
        if (at > from) at = std::max(from, at - (to - from));
        return at > from || (at == from && !keeps_ends_at_start) ? at + added : at;
    };
    const qsizetype start = followed(stretch.first);
    const qsizetype end = followed(stretch.second);
    return start < end ? Stretch{start, end} : none;
}

Stretch dragged(Stretch first, Stretch met, qsizetype at) {
    if (at < first.first) return {first.second, met.first};
    return {first.first, std::max(met.second, first.second)};
}

bool takes_back_line(Stretch clicked, qsizetype at) {
    return at >= clicked.first && at <= clicked.second;
}

Stretch extended_by_line(Stretch clicked, Stretch met, qsizetype at) {
    if (takes_back_line(clicked, at)) return clicked;
    if (at < clicked.first) return {clicked.second, met.first};
    return {clicked.first, met.second};
}

}  // namespace selection_units
