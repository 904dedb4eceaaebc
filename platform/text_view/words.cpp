// SPDX-License-Identifier: MIT
#include "platform/text_view/words.h"

namespace {

// Characters that stop a word move on their own, as the platform's text widgets have them.
bool is_separator(char16_t c) {
    // An underscore is not among them, so "foo_bar" is one word, while "foo-bar" is two words with
    // a separator between.
    switch (c) {
        case u'.':
        case u',':
        case u'?':
        case u'!':
        case u'@':
        case u'#':
        case u'$':
        case u':':
        case u';':
        case u'-':
        case u'<':
        case u'>':
        case u'[':
        case u']':
        case u'(':
        case u')':
        case u'{':
        case u'}':
        case u'=':
        case u'/':
        case u'+':
        case u'%':
        case u'&':
        case u'^':
        case u'*':
        case u'\'':
        case u'"':
        case u'`':
        case u'~':
        case u'|':
        case u'\\':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::pair<qsizetype, qsizetype> logical_line_at(const PieceTable& text, qsizetype position) {
    return logical_line_at(text, position, text.size());
}

std::pair<qsizetype, qsizetype> logical_line_at(const PieceTable& text, qsizetype position,
                                                qsizetype reach) {
    const qsizetype first = std::max(qsizetype{0}, position - reach);
    const qsizetype last = std::min(text.size(), position + reach);
    qsizetype start = position;
    while (start > first && text.at(start - 1) != u'\n') --start;
    qsizetype end = position;
    while (end < last && text.at(end) != u'\n') ++end;
    return {start, end};
}

qsizetype next_word(const PieceTable& text, qsizetype from) {
    const qsizetype n = text.size();
    if (from >= n) return n;
    if (text.at(from) == u'\n') return from + 1;
    qsizetype at = from;
    // A line break counts as a space too, so without this test the loop over spaces would run on
    // into the next line.
    const auto inside = [&](qsizetype i) { return i < n && text.at(i) != u'\n'; };
    if (is_separator(text.at(at))) {
        ++at;
        while (inside(at) && is_separator(text.at(at))) ++at;
    } else {
        while (inside(at) && !is_space(text.at(at)) && !is_separator(text.at(at))) ++at;
    }
    while (inside(at) && is_space(text.at(at))) ++at;
    return at;
}

// The mirror of next_word, but spaces are skipped first, so that it lands on a word's start: in
// "foo, bar" it goes from 8 to 5, then to 3 and then to 0.
qsizetype previous_word(const PieceTable& text, qsizetype from) {
    if (from <= 0) return 0;
    if (text.at(from - 1) == u'\n') return from - 1;
    qsizetype at = from;
    const auto inside = [&](qsizetype i) { return i > 0 && text.at(i - 1) != u'\n'; };
    while (inside(at) && is_space(text.at(at - 1))) --at;
    if (inside(at) && is_separator(text.at(at - 1))) {
        --at;
        while (inside(at) && is_separator(text.at(at - 1))) --at;
    } else {
        while (inside(at) && !is_space(text.at(at - 1)) && !is_separator(text.at(at - 1))) --at;
    }
    return at;
}

bool finds_word_start(const PieceTable& text, qsizetype position) {
    const auto [line_start, line_end] = logical_line_at(text, position);
    if (position == line_start) return false;
    // Past the line's start, so there is a character before, and it is not a line break.
    const char16_t before = text.at(position - 1);
    return !(position == line_end && (is_space(before) || is_separator(before)));
}

// The word a double click selects: from the start of the word to its end.
std::pair<qsizetype, qsizetype> word_at(const PieceTable& text, qsizetype position) {
    const auto [line_start, line_end] = logical_line_at(text, position);
    if (line_start == line_end) return {position, position};
    // Searching back from one past the position takes in the character under it: in "foo bar", 4
    // gives "bar", where a search from 4 itself would reach "foo". A position on the space, 3,
    // gives "foo".
    qsizetype start = position;
    if (finds_word_start(text, position))
        start = std::max(line_start,
                         previous_word(text, position < line_end ? position + 1 : position));
    // Counted from the word's start, not from the position, so the result may end before the
    // position. Where the start is itself a space, the range is empty, which callers take as no
    // word.
    qsizetype end = start;
    if (end < line_end && is_separator(text.at(end))) {
        ++end;
        while (end < line_end && is_separator(text.at(end))) ++end;
    } else {
        while (end < line_end && !is_space(text.at(end)) && !is_separator(text.at(end))) ++end;
    }
    return {start, end};
}
