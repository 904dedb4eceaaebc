// SPDX-License-Identifier: MIT
// Sessions of a user made up at random from a seed, each run on a plain QPlainTextEdit and on the
// pane, and compared after every step as the user and a screen reader meet them: the text, the
// caret and the selection, both clipboards, the first line on screen, where each visual line
// starts, and what the screen reader was told. A session that parts them is cut down to the
// fewest steps that still part them, and printed as a row for the hand-made table.
#include <QFontMetrics>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

#include "platform/tests/text_field_driver.h"

namespace {

// One thing a user does.
struct Step {
    enum Kind {
        press,
        type,
        paste,
        click,
        shift_click,
        double_click,
        triple_click,
        drag,
        middle,
        wheel,
        menu,
        tab_out_and_back,
        set  // the program sets the text, as Encrypt and Decode do
    };
    Kind kind = press;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    QString text;   // typed or pasted, or the menu entry
    QPoint at, to;  // in the viewport; for the wheel, its turn in `at.y()`
};

QString point_name(QPoint p) {
    return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
}

QString describe(const Step& s) {
    switch (s.kind) {
        case Step::press:
            return QKeySequence(QKeyCombination(s.modifiers, s.key))
                .toString(QKeySequence::PortableText);
        case Step::type:
            return QStringLiteral("type ") + quoted(s.text);
        case Step::paste:
            return QStringLiteral("paste ") + quoted(s.text);
        case Step::click:
            return QStringLiteral("click ") + point_name(s.at);
        case Step::shift_click:
            return QStringLiteral("shift+click ") + point_name(s.at);
        case Step::double_click:
            return QStringLiteral("double click ") + point_name(s.at);
        case Step::triple_click:
            return QStringLiteral("triple click ") + point_name(s.at);
        case Step::drag:
            return QStringLiteral("drag ") + point_name(s.at) + QStringLiteral(" to ") +
                   point_name(s.to);
        case Step::middle:
            return QStringLiteral("middle click ") + point_name(s.at);
        case Step::wheel:
            return QStringLiteral("wheel %1").arg(s.at.y());
        case Step::menu:
            return QStringLiteral("menu ") + s.text;
        case Step::tab_out_and_back:
            return QStringLiteral("tab out and back");
        case Step::set:
            return QStringLiteral("set by the program ") + quoted(s.text);
    }
    return {};
}

void act(const Step& s, Field& f) {
    QWidget* target = mouse_target(f.widget);
    switch (s.kind) {
        case Step::press:
            QTest::keyClick(QApplication::focusWidget(), s.key, s.modifiers);
            return;
        case Step::type:
            QTest::keyClicks(QApplication::focusWidget(), s.text);
            return;
        case Step::paste:
            clipboard()->setText(s.text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
            return;
        case Step::click:
            QTest::mouseClick(target, Qt::LeftButton, {}, s.at);
            return;
        case Step::shift_click:
            QTest::mouseClick(target, Qt::LeftButton, Qt::ShiftModifier, s.at);
            return;
        case Step::double_click:
        case Step::triple_click:
            QTest::mouseDClick(target, Qt::LeftButton, {}, s.at);
            if (s.kind == Step::triple_click) QTest::mouseClick(target, Qt::LeftButton, {}, s.at);
            return;
        case Step::drag:
            drag_by_mouse(target, s.at, s.to);
            return;
        case Step::middle:
            QTest::mouseClick(target, Qt::MiddleButton, {}, s.at);
            return;
        case Step::wheel: {
            const QPointF at(40, 40);
            QWheelEvent turn(at, target->mapToGlobal(at), {}, QPoint(0, s.at.y()), Qt::NoButton, {},
                             Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &turn);
            return;
        }
        case Step::menu:
            from_menu(s.text).run(f);
            return;
        case Step::tab_out_and_back:
            QTest::keyClick(f.widget, Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            return;
        case Step::set:
            f.kind.set_text(f.widget, s.text);
            return;
    }
}

// What a step left, as the user and a screen reader meet it.
struct Seen {
    QString text, primary, clipboard;
    int position = 0, anchor = 0, first_line = 0;
    int caret_top = 0;  // where the caret's line is on screen
    bool caret_shown = false;
    bool focused = false;
    QStringList lines, told;
};

Seen seen(Field& f) {
    Seen s;
    QAccessibleTextInterface* text = accessible_text(f.widget);
    s.text = text->text(0, text->characterCount());
    std::tie(s.position, s.anchor) = f.kind.caret(f.widget);
    s.primary = clipboard()->text(QClipboard::Selection);
    s.clipboard = clipboard()->text();
    s.focused = f.widget->hasFocus();
    s.lines = f.kind.visual_lines(f.widget);
    s.caret_top = f.kind.character(f.widget, s.position).top();
    s.caret_shown = s.caret_top >= 0 && s.caret_top < mouse_target(f.widget)->height();
    // The first line on screen: the one that holds the character at the viewport's top left.
    const int top = f.kind.offset_at(f.widget, QPoint(1, 1));
    for (qsizetype start = 0; s.first_line + 1 < s.lines.size(); ++s.first_line) {
        start += s.lines[s.first_line].size();
        if (start > top) break;
    }
    // Qt's own field says a line break in its events as a paragraph separator.
    for (QString event : Recorder::events)
        s.told << event.replace(QChar::ParagraphSeparator, u'\n');
    Recorder::events.clear();
    return s;
}

// What the two are compared on, each apart, so that one that parts does not hide another.
enum class Aspect { editing, wrapping, scrolling, telling };
constexpr Aspect aspects[] = {Aspect::editing, Aspect::wrapping, Aspect::scrolling,
                              Aspect::telling};
const char* name_of(Aspect aspect) {
    switch (aspect) {
        case Aspect::editing:
            return "the text, the caret, the selection and the clipboards";
        case Aspect::wrapping:
            return "the visual lines";
        case Aspect::scrolling:
            return "the first line on screen and where the caret shows";
        case Aspect::telling:
            return "what a screen reader is told";
    }
    return "";
}

QStringList differences(const Seen& pane, const Seen& reference, Aspect aspect) {
    QStringList p;
    switch (aspect) {
        case Aspect::editing:
            differ(p, "text", pane.text, reference.text);
            differ(p, "caret", pane.position, reference.position);
            differ(p, "anchor", pane.anchor, reference.anchor);
            differ(p, "primary selection", pane.primary, reference.primary);
            differ(p, "clipboard", pane.clipboard, reference.clipboard);
            differ(p, "focus", pane.focused, reference.focused);
            break;
        case Aspect::wrapping: {
            // Another text is the editing's difference, not the wrapping's.
            if (pane.text != reference.text) break;
            differ_lines(p, pane.lines, reference.lines);
            break;
        }
        case Aspect::scrolling:
            differ(p, "first line on screen", pane.first_line, reference.first_line);
            // Only where it shows: a caret off the screen is no place a user sees.
            if (pane.caret_shown || reference.caret_shown)
                differ(p, "the caret's line's top on screen", pane.caret_top, reference.caret_top);
            break;
        case Aspect::telling:
            differ(p, "told", pane.told.join(QStringLiteral(", ")),
                   reference.told.join(QStringLiteral(", ")));
            break;
    }
    return p;
}

struct Session {
    QString text;
    std::vector<Step> steps;
};
// Longer than any text a session starts with, but for a long session's.
constexpr qsizetype long_session_text = 20'000;

bool named_by_a_fault(const Step& step);

// What a user's session is made of: a text of lines, some wider than the pane, now and then a
// word wider than the pane, empty lines; then steps of every kind, keys with every modifier.
class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    // Half the sessions hold none of the steps a known fault names, so that those faults hide
    // nothing else. A long session starts with a text of many of those texts, long enough that
    // a jump to its other end finds the lines there anew.
    Session session(const Pane& pane, int steps, bool long_text = false) {
        Session s{text(), {}};
        while (long_text && s.text.size() < 80'000) s.text += u'\n' + text();
        const bool clear_of_faults = one_in(2);
        for (int i = 0; i < steps; ++i) {
            Step next = long_text && one_in(5) ? jump() : step(pane);
            while (clear_of_faults && named_by_a_fault(next)) next = step(pane);
            s.steps.push_back(next);
        }
        return s;
    }

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool one_in(int n) { return below(n) == 0; }
    template <class T, std::size_t n>
    const T& any(const T (&of)[n]) {
        return of[below(static_cast<int>(n))];
    }

    QString word(bool ligatures) {
        static const char16_t* const pairs[] = {u"fl", u"fi", u"ff"};
        QString w;
        const int length = one_in(30) ? 40 + below(40) : 1 + below(10);
        for (int i = 0; i < length; ++i) {
            if (ligatures && one_in(12))
                w += QString::fromUtf16(any(pairs));
            else
                w += QChar(u'a' + below(26));
        }
        return w;
    }
    QString text() {
        static const char16_t* const joins[] = {u" ", u" ", u" ", u"  ", u", ", u". ", u"-", u"/"};
        // Ligature pairs, which the font draws as one glyph, in a third of the texts.
        const bool ligatures = one_in(3);
        QString t;
        const int lines = 1 + below(12);
        for (int l = 0; l < lines; ++l) {
            if (l > 0) t += u'\n';
            if (one_in(5)) continue;
            const int words = 1 + below(one_in(3) ? 60 : 8);
            for (int i = 0; i < words; ++i) {
                if (i > 0) t += QString::fromUtf16(any(joins));
                t += word(ligatures);
            }
        }
        return t;
    }
    QString typing() {
        static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz      .,-1");
        QString t;
        const int length = 1 + below(6);
        for (int i = 0; i < length; ++i) t += letters[below(static_cast<int>(letters.size()))];
        return t;
    }
    QPoint inside(const Pane& pane) {
        return {2 + below(pane.size.width() - 8), 2 + below(pane.size.height() - 8)};
    }
    // A drag may go on past the edges.
    QPoint anywhere(const Pane& pane) {
        return {below(pane.size.width() + 40) - 20, below(pane.size.height() + 40) - 20};
    }

    // To the text's start or end, where a long text's lines are found anew.
    Step jump() {
        Step s;
        s.key = one_in(2) ? Qt::Key_End : Qt::Key_Home;
        s.modifiers = one_in(3) ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
        return s;
    }

    Step step(const Pane& pane) {
        static const Qt::Key moves[] = {Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,
                                        Qt::Key_Down,   Qt::Key_Home,     Qt::Key_End,
                                        Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Backspace,
                                        Qt::Key_Delete, Qt::Key_Return};
        static const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::NoModifier,
                                                          Qt::ShiftModifier, Qt::ControlModifier,
                                                          Qt::ControlModifier | Qt::ShiftModifier};
        static const std::pair<Qt::Key, Qt::KeyboardModifiers> commands[] = {
            {Qt::Key_A, Qt::ControlModifier},
            {Qt::Key_C, Qt::ControlModifier},
            {Qt::Key_X, Qt::ControlModifier},
            {Qt::Key_V, Qt::ControlModifier},
            {Qt::Key_Z, Qt::ControlModifier},
            {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
            {Qt::Key_Y, Qt::ControlModifier},
            {Qt::Key_K, Qt::ControlModifier},
            {Qt::Key_Insert, Qt::ControlModifier},
            {Qt::Key_Insert, Qt::ShiftModifier},
            {Qt::Key_Delete, Qt::ShiftModifier},
        };
        static const char16_t* const menu[] = {u"Undo",  u"Redo",   u"Cut",       u"Copy",
                                               u"Paste", u"Delete", u"Select All"};
        Step s;
        const int roll = below(100);
        if (roll < 45) {
            s.key = any(moves);
            s.modifiers = any(modifiers);
            // Shift+Return puts a line separator in the plain field, and in the pane the line
            // break it puts in at Return: a difference made on purpose.
            if (s.key == Qt::Key_Return && s.modifiers == Qt::ShiftModifier)
                s.modifiers = Qt::NoModifier;
        } else if (roll < 55) {
            std::tie(s.key, s.modifiers) = any(commands);
        } else if (roll < 65) {
            s.kind = Step::type;
            s.text = typing();
        } else if (roll < 68) {
            s.kind = Step::paste;
            s.text = one_in(3) ? typing() + u'\n' + typing() : typing();
        } else if (roll < 76) {
            s.kind = one_in(3) ? Step::shift_click : Step::click;
            s.at = inside(pane);
        } else if (roll < 80) {
            s.kind = one_in(2) ? Step::double_click : Step::triple_click;
            s.at = inside(pane);
        } else if (roll < 88) {
            s.kind = Step::drag;
            s.at = inside(pane);
            s.to = anywhere(pane);
        } else if (roll < 91) {
            s.kind = Step::middle;
            s.at = inside(pane);
        } else if (roll < 94) {
            s.kind = Step::wheel;
            s.at = {0, (one_in(2) ? -120 : 120) * (1 + below(3))};
        } else if (roll < 97) {
            s.kind = Step::menu;
            s.text = QString::fromUtf16(any(menu));
        } else if (roll < 99) {
            s.kind = Step::tab_out_and_back;
        } else {
            s.kind = Step::set;
            s.text = text();
        }
        return s;
    }

    std::mt19937 random_;
};

// Runs a session on a fresh field of a column and reads it after every step.
std::optional<std::vector<Seen>> run(const Column& column, const Pane& pane, const Session& s,
                                     bool by_program) {
    Field f(column, pane);
    if (!f.ready()) return std::nullopt;
    f.enter(s.text, by_program && column.kind.set_text);
    // Each session starts with nothing of its own in either clipboard.
    clipboard()->setText(QStringLiteral("(earlier)"), QClipboard::Selection);
    clipboard()->setText(QStringLiteral("(earlier on the clipboard)"));
    f.kind.place(f.widget, 0);
    Recorder::watched = f.widget;
    Recorder::events.clear();
    std::vector<Seen> all;
    for (const Step& step : s.steps) {
        act(step, f);
        all.push_back(seen(f));
    }
    Recorder::watched = nullptr;
    return all;
}

// Where the pane first parts from the plain field in a session: the step and what differs.
struct Parting {
    std::size_t step = 0;
    QStringList differences;
    Seen pane, reference;   // what each left at that step
    Seen reference_before;  // what the plain field left at the step before
};
using Partings = std::array<std::optional<Parting>, std::size(aspects)>;

std::optional<std::size_t> excuse(const Pane& pane, Aspect aspect, const Session& s,
                                  const Parting& parting);

Partings partings(const Pane& pane, const Session& s, bool by_program) {
    Partings all;
    const auto reference = run(reference_column(), pane, s, false);
    const auto got = run(columns()[1], pane, s, by_program);
    if (!reference || !got) {
        all.fill(Parting{0, {QStringLiteral("a window did not become active")}, {}, {}, {}});
        return all;
    }
    // TEXT_FIELD_TRACE in the environment prints what each step left on each side.
    static const bool trace = qEnvironmentVariableIsSet("TEXT_FIELD_TRACE");
    for (std::size_t i = 0; trace && i < s.steps.size(); ++i) {
        const Seen& a = (*got)[i];
        const Seen& b = (*reference)[i];
        std::printf("%-36s caret %d/%d anchor %d/%d first line %d/%d at y %d/%d lines %lld/%lld\n",
                    qPrintable(describe(s.steps[i])), a.position, b.position, a.anchor, b.anchor,
                    a.first_line, b.first_line, a.caret_top, b.caret_top,
                    static_cast<long long>(a.lines.size()), static_cast<long long>(b.lines.size()));
        if (a.told != b.told)
            std::printf("    told %s\n    not  %s\n", qPrintable(b.told.join(QStringLiteral(", "))),
                        qPrintable(a.told.join(QStringLiteral(", "))));
    }
    // What a screen reader is told at a step does not follow from what it was told before: a
    // step a known fault names is passed over, and the first no fault names is the parting.
    bool told_judged = false;
    for (std::size_t i = 0; i < s.steps.size(); ++i)
        for (const Aspect aspect : aspects) {
            auto& parting = all[static_cast<std::size_t>(aspect)];
            if (aspect == Aspect::telling ? told_judged : parting.has_value()) continue;
            QStringList d = differences((*got)[i], (*reference)[i], aspect);
            if (d.isEmpty()) continue;
            Parting here{i, d, (*got)[i], (*reference)[i], i > 0 ? (*reference)[i - 1] : Seen{}};
            const bool excused =
                aspect == Aspect::telling && excuse(pane, aspect, s, here).has_value();
            if (!parting || !excused) parting = std::move(here);
            if (aspect == Aspect::telling) told_judged = !excused;
        }
    return all;
}

QString row(const Session& s) {
    QStringList steps;
    for (const Step& step : s.steps) steps << describe(step);
    const QString text = s.text.size() <= long_session_text
                             ? quoted(s.text)
                             : QStringLiteral("%1... (%2 characters: run the seed to see it whole)")
                                   .arg(quoted(s.text.left(200)))
                                   .arg(s.text.size());
    return QStringLiteral("text %1\n   steps: %2").arg(text, steps.join(QStringLiteral(", ")));
}

// How many sessions a pane gets, and the seed before the first: TEXT_FIELD_SESSIONS and
// TEXT_FIELD_SEED in the environment, to run a failing seed alone or many more.
// Half the sessions start with a text the program set, half with a pasted one; one in eight with
// a long text.
bool long_session(int seed) {
    return seed % 8 == 5;
}
bool by_program(int seed) {
    return seed % 2 == 0;
}

// What today's pane still does otherwise than the plain field. A parting a fault names is
// excused; every other one fails the run. A fault that excuses nothing in a run is told, so
// that its mark goes once it is mended.
struct KnownFault {
    const Pane* pane;  // or both
    Aspect aspect;
    bool (*names)(const Session&, const Parting&);
    const char* reason;
    // What parts from then on follows from it: the caret or the view already stand elsewhere.
    bool leads_on = false;
};

// A step of the mouse's buttons, the wheel aside.
bool by_mouse(const Step& step) {
    switch (step.kind) {
        case Step::click:
        case Step::shift_click:
        case Step::double_click:
        case Step::triple_click:
        case Step::drag:
        case Step::middle:
            return true;
        default:
            return false;
    }
}

bool holds(const Session& s, bool (*step)(const Step&)) {
    return std::any_of(s.steps.begin(), s.steps.end(), step);
}
// A drag after which the plain field holds no selection, and the pane holds one from where
// the press was, outside the selection the plain field held.
bool dragged_as_the_selection(const Session& s, const Parting& p) {
    const Seen& before = p.reference_before;
    const int from = std::min(before.anchor, before.position);
    const int to = std::max(before.anchor, before.position);
    return p.step < s.steps.size() && s.steps[p.step].kind == Step::drag &&
           p.reference.anchor == p.reference.position && p.pane.anchor != p.pane.position &&
           from != to && (p.pane.anchor < from || p.pane.anchor > to);
}
// A drag that ends outside a pane, the smaller of the two.
bool drags_out(const Step& step) {
    const QSize within = upper.size.boundedTo(lower.size);
    return step.kind == Step::drag && !QRect(QPoint(0, 0), within).contains(step.to);
}
bool dragging_out(const Session& s, const Parting&) {
    return holds(s, drags_out);
}
// Such a drag at the parting.
bool dragged_out(const Session& s, const Parting& p) {
    return p.step < s.steps.size() && drags_out(s.steps[p.step]);
}
// A paste, by key, menu or mouse.
bool pastes(const Step& step) {
    return step.kind == Step::paste || step.kind == Step::middle ||
           (step.kind == Step::menu && step.text == QStringLiteral("Paste")) ||
           (step.kind == Step::press &&
            ((step.key == Qt::Key_V && step.modifiers == Qt::ControlModifier) ||
             (step.key == Qt::Key_Insert && step.modifiers == Qt::ShiftModifier)));
}
// Such a paste at the parting.
bool pasting(const Session& s, const Parting& p) {
    return p.step < s.steps.size() && pastes(s.steps[p.step]);
}

// A step that selects: the keyboard's, the mouse's or the menu's.
bool selects(const Step& step) {
    return step.kind == Step::shift_click || step.kind == Step::drag ||
           step.kind == Step::double_click || step.kind == Step::triple_click ||
           (step.kind == Step::menu && step.text == QStringLiteral("Select All")) ||
           (step.kind == Step::press &&
            ((step.modifiers & Qt::ShiftModifier) ||
             (step.key == Qt::Key_A && step.modifiers == Qt::ControlModifier)));
}

// At the parting a key that may take a selection with it, after a step that selects.
bool key_over_a_selection(const Session& s, const Parting& p, Qt::Key key, Qt::Key or_key) {
    if (p.step >= s.steps.size()) return false;
    const Step& step = s.steps[p.step];
    return step.kind == Step::press && (step.key == key || step.key == or_key) &&
           std::any_of(s.steps.begin(), s.steps.begin() + static_cast<std::ptrdiff_t>(p.step),
                       selects);
}
// An undo or a redo at the parting, after a step that selects.
bool undoes(const Step& step) {
    return (step.kind == Step::menu &&
            (step.text == QStringLiteral("Undo") || step.text == QStringLiteral("Redo"))) ||
           (step.kind == Step::press && (step.modifiers & Qt::ControlModifier) &&
            (step.key == Qt::Key_Z || step.key == Qt::Key_Y));
}
bool undone_or_redone_over_a_selection(const Session& s, const Parting& p) {
    return p.step < s.steps.size() && undoes(s.steps[p.step]) &&
           std::any_of(s.steps.begin(), s.steps.begin() + static_cast<std::ptrdiff_t>(p.step),
                       selects);
}
// An undo at the parting, after a selection was cut, deleted or typed over.
bool undone_a_removed_selection(const Session& s, const Parting& p) {
    if (!undone_or_redone_over_a_selection(s, p)) return false;
    return std::any_of(
        s.steps.begin(), s.steps.begin() + static_cast<std::ptrdiff_t>(p.step),
        [](const Step& step) {
            return step.kind == Step::type ||
                   (step.kind == Step::menu && (step.text == QStringLiteral("Cut") ||
                                                step.text == QStringLiteral("Delete"))) ||
                   (step.kind == Step::press &&
                    (step.key == Qt::Key_Delete || step.key == Qt::Key_Backspace ||
                     (step.key == Qt::Key_X && step.modifiers == Qt::ControlModifier)));
        });
}
bool line_break_over_a_selection(const Session& s, const Parting& p) {
    return key_over_a_selection(s, p, Qt::Key_Return, Qt::Key_Enter);
}

// An edit that may replace a selection: a line break, typing, a paste.
bool may_replace_a_selection(const Step& edit) {
    return edit.kind == Step::type || edit.kind == Step::paste ||
           (edit.kind == Step::menu && edit.text == QStringLiteral("Paste")) ||
           (edit.kind == Step::press &&
            (edit.key == Qt::Key_Return || (edit.key == Qt::Key_V && edit.modifiers) ||
             (edit.key == Qt::Key_Insert && edit.modifiers == Qt::ShiftModifier)));
}
bool selected_before(const Session& s, std::size_t step) {
    return std::any_of(s.steps.begin(), s.steps.begin() + static_cast<std::ptrdiff_t>(step),
                       selects);
}

// Such an edit at the parting, after a step that selects, the pane's caret on screen, the plain
// field's view elsewhere.
bool replaced_a_selection(const Session& s, const Parting& p) {
    if (p.step >= s.steps.size()) return false;
    return may_replace_a_selection(s.steps[p.step]) && selected_before(s, p.step) &&
           p.pane.caret_shown && p.reference.first_line != p.pane.first_line;
}

// Whether such an edit, after a step that selects, came before the parting.
bool replaced_a_selection_before(const Session& s, const Parting& p) {
    const auto last =
        s.steps.begin() + static_cast<std::ptrdiff_t>(std::min(p.step, s.steps.size()));
    for (auto step = s.steps.begin(); step != last; ++step)
        if (may_replace_a_selection(*step) &&
            selected_before(s, static_cast<std::size_t>(step - s.steps.begin())))
            return true;
    return false;
}

// An undo or a redo at the parting, after such an edit or a paste.
bool undone_a_replaced_selection_or_a_paste(const Session& s, const Parting& p) {
    if (p.step >= s.steps.size() || !undoes(s.steps[p.step])) return false;
    return replaced_a_selection_before(s, p) ||
           std::any_of(s.steps.begin(), s.steps.begin() + static_cast<std::ptrdiff_t>(p.step),
                       pastes);
}

// The same first line on screen a pixel lower or higher, after such an edit.
bool a_pixel_off_after_a_replaced_selection(const Session& s, const Parting& p) {
    return replaced_a_selection_before(s, p) && p.pane.first_line == p.reference.first_line &&
           std::abs(p.pane.caret_top - p.reference.caret_top) == 1;
}

// A press at the parting on the pixel row either side of the edge between two lines, as the
// plain field showed them before it, after such an edit.
bool pressed_at_a_line_edge_after_a_replaced_selection(const Session& s, const Parting& p) {
    if (p.step >= s.steps.size() || !replaced_a_selection_before(s, p)) return false;
    const Step& step = s.steps[p.step];
    if (!by_mouse(step)) return false;
    // A drag meets lines where it is pressed, on its way and where it ends.
    std::vector<int> heights{step.at.y()};
    if (step.kind == Step::drag)
        heights.insert(heights.end(), {(step.at + step.to).y() / 2, step.to.y()});
    for (const Pane* pane : {&upper, &lower}) {
        const int height = QFontMetrics(pane_font(*pane)).height();
        for (const int y : heights) {
            const int into = ((y - p.reference_before.caret_top) % height + height) % height;
            if (into == 0 || into == height - 1) return true;
        }
    }
    return false;
}

// The plain field's caret after an undo at the end of the first line, line break and all, or
// of the text, where the pane's is elsewhere.
bool undone_to_the_end(const Session& s, const Parting& p) {
    const qsizetype first_break = p.reference.text.indexOf(u'\n');
    const qsizetype end = first_break < 0 ? p.reference.text.size() : first_break + 1;
    return p.reference.position == end && p.pane.position != p.reference.position &&
           holds(s, [](const Step& step) {
               return (step.kind == Step::press && step.key == Qt::Key_Z) ||
                      (step.kind == Step::menu && step.text == QStringLiteral("Undo"));
           });
}

const KnownFault known_faults[] = {
    {nullptr, Aspect::scrolling, undone_to_the_end,
     "the plain field scrolls to its caret after such an undo"},
    {nullptr, Aspect::editing, undone_to_the_end,
     "undoing a paste at the text's start puts the plain field's caret after the first line's "
     "break, or at the text's end (Qt 6.4's document); the pane's goes back to where the paste "
     "went in",
     true},
    {nullptr, Aspect::scrolling, a_pixel_off_after_a_replaced_selection,
     "after an edit replaced a selection, the plain field's view may stand a fraction of a pixel "
     "otherwise, which shows as a pixel once it scrolls by a line (1 session in 1,000 here)"},
    {nullptr, Aspect::editing, pressed_at_a_line_edge_after_a_replaced_selection,
     "after an edit replaced a selection, a press on a line's edge may meet the other line: the "
     "plain field's view may stand a fraction of a pixel otherwise (seen on a minimal Debian 12, "
     "1 session in 1,000)",
     true},
    {nullptr, Aspect::telling, pressed_at_a_line_edge_after_a_replaced_selection,
     "after an edit replaced a selection, a drag on a line's edge may pass over the other line "
     "where the plain field's view stands a fraction of a pixel otherwise, and the caret is told "
     "there on its way"},
    {nullptr, Aspect::scrolling, replaced_a_selection,
     "an edit that replaces a selection reaching past the view leaves the plain field's view "
     "elsewhere, at times with its caret's line partly above it, where the pane shows the "
     "fewest lines scrolled that show the caret's line whole"},
    {nullptr, Aspect::editing, dragged_as_the_selection,
     "a press outside the selection: the plain field at times takes it as the start of a drag "
     "of its selection, which the test calls off, and the release then puts its caret where the "
     "button came up (1 session in 1,000 here)",
     true},
    {nullptr, Aspect::editing, dragging_out,
     "a drag out of the pane: the plain field scrolls on a timer and reads where the pointer "
     "really is, which the test's events do not move",
     true},
    // Seen on a slower machine only, where a move out takes long enough for a timer to fire
    // before the release.
    {nullptr, Aspect::scrolling, dragging_out,
     "a drag out of the pane: each field's timer scrolls where the machine is slow enough for it "
     "to fire before the release, towards where the pointer really is"},
    {nullptr, Aspect::telling, dragged_out,
     "a drag out of the pane: each field's timer selects on towards where the pointer really is, "
     "and tells of it, where the machine is slow enough for it to fire before the release"},
    {nullptr, Aspect::telling, pasting,
     "a paste is told as the platform's document tells a piece of a document put in: at a "
     "line's start, as that line put back whole"},
    {nullptr, Aspect::scrolling, undone_a_removed_selection,
     "undoing the removal of a selection (cut, deleted or typed over): the plain field's view "
     "lands a line or a few away from the pane's, as if it had followed its caret while the text "
     "went back in"},
    {nullptr, Aspect::telling, undone_a_replaced_selection_or_a_paste,
     "undoing a paste or an edit that replaced a selection: the platform's document puts a "
     "paste's lines back as it took them in, and its caret follows the undoing command by "
     "command, by which end of the selection it stood at"},
    {nullptr, Aspect::telling, line_break_over_a_selection,
     "a line break that replaces a selection: the platform's document tells it as one change "
     "over the lines about it"},
};

bool named_by_a_fault(const Step& step) {
    const Session alone{QString(), {step}};
    for (const KnownFault& fault : known_faults)
        // What a screen reader is told parts in the most common steps: the sessions that hold
        // none of the steps the other faults name still hold those.
        if (fault.aspect != Aspect::wrapping && fault.aspect != Aspect::telling &&
            fault.names(alone, Parting{}))
            return true;
    return false;
}

// The first known fault that excuses a parting in an aspect, as an index.
std::optional<std::size_t> excuse(const Pane& pane, Aspect aspect, const Session& s,
                                  const Parting& parting) {
    for (std::size_t i = 0; i < std::size(known_faults); ++i) {
        const KnownFault& fault = known_faults[i];
        if ((fault.pane && fault.pane != &pane) || fault.aspect != aspect) continue;
        if (fault.names(s, parting)) return i;
    }
    return std::nullopt;
}

// How a session's parting in each aspect is judged: excused by a known fault, or a fault of
// its own, or neither where nothing parts.
struct Verdict {
    std::optional<std::size_t> fault;
    bool unexpected = false;
};
using Verdicts = std::array<Verdict, std::size(aspects)>;

Verdicts judged(const Pane& pane, const Session& s, const Partings& parted) {
    // Lines broken otherwise, a view scrolled otherwise, or a caret a known fault put elsewhere,
    // put later clicks, the caret and the events elsewhere too: what parts from then on is put
    // down to that fault.
    std::optional<std::size_t> cause;
    std::size_t cause_step = 0;
    for (const Aspect earlier : {Aspect::wrapping, Aspect::scrolling, Aspect::editing}) {
        const auto& at = parted[static_cast<std::size_t>(earlier)];
        if (!at || (cause && cause_step <= at->step)) continue;
        const auto fault = excuse(pane, earlier, s, *at);
        if (fault && (earlier != Aspect::editing || known_faults[*fault].leads_on)) {
            cause = fault;
            cause_step = at->step;
        }
    }
    Verdicts verdicts;
    for (const Aspect aspect : aspects) {
        const auto a = static_cast<std::size_t>(aspect);
        if (!parted[a]) continue;
        if (cause && aspect != Aspect::wrapping && parted[a]->step >= cause_step) {
            verdicts[a].fault = cause;
        } else {
            verdicts[a].fault = excuse(pane, aspect, s, *parted[a]);
            verdicts[a].unexpected = !verdicts[a].fault;
        }
    }
    return verdicts;
}

// The fewest steps, then the fewest lines of the text, that still part the two in an aspect;
// `last` is where the session returned parts.
Session shrunk(const Pane& pane, Session s, bool by_program, Aspect aspect, Parting& last) {
    const auto a = static_cast<std::size_t>(aspect);
    const auto still_parts = [&](const Session& candidate) {
        const Partings parted = partings(pane, candidate, by_program);
        if (!judged(pane, candidate, parted)[a].unexpected) return false;
        last = *parted[a];
        return true;
    };
    s.steps.resize(last.step + 1);
    // Chunks of steps taken out, from half the steps down to one at a time.
    for (std::size_t chunk = std::max<std::size_t>(1, s.steps.size() / 2);; chunk /= 2) {
        for (std::size_t from = 0; from < s.steps.size();) {
            Session fewer = s;
            const auto begin = fewer.steps.begin() + static_cast<std::ptrdiff_t>(from);
            fewer.steps.erase(
                begin, begin + static_cast<std::ptrdiff_t>(std::min(chunk, s.steps.size() - from)));
            if (!fewer.steps.empty() && still_parts(fewer)) {
                fewer.steps.resize(last.step + 1);
                s = fewer;
            } else {
                from += chunk;
            }
        }
        if (chunk == 1) break;
    }
    // A long text keeps its lines: a shorter one would not take the jumps that part the two.
    QStringList lines = s.text.split(u'\n');
    for (qsizetype l = lines.size() - 1;
         l >= 0 && lines.size() > 1 && s.text.size() <= long_session_text; --l) {
        QStringList fewer = lines;
        fewer.removeAt(l);
        const Session candidate{fewer.join(u'\n'), s.steps};
        if (still_parts(candidate)) {
            lines = fewer;
            s = candidate;
        }
    }
    still_parts(s);
    return s;
}

// Sessions the generator found, as they were shrunk, each kept once mended and judged as the
// generated ones are.
struct FoundSession {
    const char* name;
    const Pane* pane;
    bool by_program;
    Session session;
};
Step pointed(Step::Kind kind, QPoint at) {
    Step step;
    step.kind = kind;
    step.at = at;
    return step;
}
Step pressing(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    Step step;
    step.kind = Step::press;
    step.key = key;
    step.modifiers = modifiers;
    return step;
}
Step dragging(QPoint from, QPoint to) {
    Step step = pointed(Step::drag, from);
    step.to = to;
    return step;
}
Step from_the_menu(const QString& entry) {
    Step step;
    step.kind = Step::menu;
    step.text = entry;
    return step;
}
Step setting(const QString& text) {
    Step step;
    step.kind = Step::set;
    step.text = text;
    return step;
}
Step pasting(const QString& text) {
    Step step;
    step.kind = Step::paste;
    step.text = text;
    return step;
}
// A triple click after a key scrolled the view a line down from the text's top, a few pixels
// above or below where the double click was on the text: the platform's widget measures the
// distance in the text, where its margin above the first line counts.
std::vector<FoundSession> triple_clicks_near_a_scrolled_double_click() {
    QString lines;
    for (int i = 0; i < 20; ++i) lines += QStringLiteral("ab cd ef\n");
    const auto session = [&](const char* name, int down) {
        return FoundSession{name,
                            &upper,
                            true,
                            {lines,
                             {pointed(Step::double_click, {40, 112}), pressing(Qt::Key_Down),
                              pointed(Step::click, {40, 99 + down})}}};
    };
    return std::vector<FoundSession>{
        session("triple click 6 px above a double click the view scrolled from", -6),
        session("triple click 3 px above a double click the view scrolled from", -3),
        session("triple click where a double click the view scrolled from was", 0),
        session("triple click 3 px below a double click the view scrolled from", 3),
        session("triple click 6 px below a double click the view scrolled from", 6)};
}

const std::vector<FoundSession>& sessions_found() {
    static const std::vector<FoundSession> all = [] {
        std::vector<FoundSession> found = {
            // The paragraph the view's top line lies in, replaced by as many paragraphs: the view
            // stays, a fraction of a pixel above the next paragraph.
            {"paragraph replaced below the view's top",
             &lower,
             false,
             {QStringLiteral(
                  "iw  rbsvyy hhuxacpab owrrkpsdae prqzowpbdp rkgsj/skcbqnvhp-prrzvxhwvu-pp kdgoag "
                  "pqnuh qhafrgq. byfyioruj rk, ubtxisy. us  aywcfzsdtl mrmtoyf-tqzgn  "
                  "dtvsbgcon-uczj, wt, hgcx yfabudh/pcurtmdtgj-tqkc-xhtbs, zyotb vwlv "
                  "pysbbr/aqoptcfaw kxdxrpvjcn  slykxalbl\nntlg  hyhpvibw nqmrlyw\npvcjt\n\n\n"
                  "lz/fmksxlz-wsyoxbh ah, mqgt-ndoivxvner\nledbevds ldaamajhx lveqg. mjhde "
                  "ikjeebmyrr de/tbtlov ranwizxeox"),
              {pointed(Step::middle, {162, 62}), pointed(Step::triple_click, {236, 106}),
               pasting(QStringLiteral("a\nbxt"))}}},
            // A Shift+click inside the line a triple click selected, after a paste at its end: the
            // platform's widget takes back the cursor of the triple click, and Up then keeps the
            // column where that selection ended.
            {"triple-clicked line taken back after a paste",
             &upper,
             false,
             {QStringLiteral("gsflgxnt  xhttk-ylkptub"),
              {pointed(Step::triple_click, {70, 102}), dragging({190, 98}, {178, 112}),
               pasting(QStringLiteral(",uc--\nord")), pointed(Step::shift_click, {180, 86}),
               pressing(Qt::Key_Up, Qt::ShiftModifier)}}},
            // Backspace and then Delete after a selection deleted between their characters: the
            // two meet in the text but were not written side by side, and the platform's document
            // does not join them.
            {"deleting around a deleted selection",
             &upper,
             false,
             {QStringLiteral("abc zeel cd"),
              {pointed(Step::click, {27, 8}), pressing(Qt::Key_Left, Qt::ShiftModifier),
               from_the_menu(QStringLiteral("Delete")), pressing(Qt::Key_Backspace),
               pressing(Qt::Key_Delete), pressing(Qt::Key_Z, Qt::ControlModifier)}}},
            // A double click on a line of no text drops the selection untold: the caret's next
            // move tells it gone.
            {"selection dropped untold",
             &upper,
             true,
             {QStringLiteral("f\n"),
              {pressing(Qt::Key_A, Qt::ControlModifier), pointed(Step::double_click, {32, 36}),
               pressing(Qt::Key_Up)}}},
            // A triple click on an empty last line selects nothing: a Shift+click then selects by
            // characters, told as any press is.
            {"shift+click after a triple click on an empty last line",
             &upper,
             true,
             {QString(),
              {pressing(Qt::Key_Return), pointed(Step::triple_click, {5, 80}),
               pointed(Step::shift_click, {128, 10})}}},
            // A long text deleted from its second line to its end, the view at its end: the
            // lines are then numbered from where the view found them there, the first below
            // zero, and a page up from the last goes to the text's first.
            {"page up after deleting to the end of a long text",
             &upper,
             true,
             {QStringLiteral("ab cd ef gh ij kl mn op qr st uv wx yz ab cd ef gh\n").repeated(1600),
              {pressing(Qt::Key_Return),
               pressing(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier),
               pressing(Qt::Key_Backspace), pressing(Qt::Key_Return), pressing(Qt::Key_PageUp)}}},
            // A double-clicked word, its selection taken backwards to the text's top and deleted,
            // then put back by undoing that: the platform's document keeps the cursors where it
            // puts text back, and the word it keeps for Shift+click now begins at the text's
            // top. A Shift+click inside it selects that much.
            {"shift+click in a double-clicked word put back by undo",
             &upper,
             false,
             {QStringLiteral("ab cd ef gh\nij kl mn op\nqr st uv wx\n"),
              {pointed(Step::double_click, {45, 36}), pressing(Qt::Key_PageUp, Qt::ShiftModifier),
               pressing(Qt::Key_Delete), from_the_menu(QStringLiteral("Undo")),
               pointed(Step::shift_click, {20, 23})}}},
            // The paragraph the view's top line lies in, taken whole with its break by a triple
            // click, and the next one's text with it by Ctrl+K: the platform's widget finds the
            // top line's number by the count it kept, the next paragraph's, and lays the
            // paragraph out on its way there, which first takes it where the new count puts it.
            {"a paragraph taken whole from the view's top",
             &lower,
             false,
             {QStringLiteral(
                  "cadbyaaaw rqnqix, mqiwtp. fcgsaexgq oaogst ipm-bllguq  noghha/owe. fy-qhbv "
                  "qlzya. wik/spntqkmdx mrkyf dun yzscjjd-lx efoqso gjbzjp fjlcbp/rdnufw/dxtxx "
                  "cqjocuxt, opmal syoevkvpil  yvskzimc/sgtraz, ddiw. yomkz/ogkpnrho, xd  "
                  "bfss/zrlhk/bazcwfqo xway  skvi, pyobns azz rqh. xqq onwjwo, yyhbahwsxx. ns "
                  "kcrxk\nvxh, ifqvnna-fyeba sloh hmntkz, qxim-vadud rchcafhexk\nltwncah, "
                  "ckicmy/iuprajkob  hijbfqv. ggwkd-rrnyp-ozebrtew hzbc. jitx  xhj, zlarnid, "
                  "lhhzlgllp wrfee  uwbsiu. f aptjyqu, njryuwzg, ybhvidl-jqacg-ehtoyd-fjpvejqgli, "
                  "h, pkmmfq "
                  "hktgtok/mjrdip/"
                  "vyvtvskwhicciaweumxyfjvsrswrtxasxpfuclvdszevpcydgzqgdpapvwaimyqjfauknrbxzv m. "
                  "g. idcog dsoetoh  jrgtqpyxskivtthsurbmfjxpphhwdsysnkclcjprvffn, ormczum sindaqo "
                  " dknctzl  ruw coglxwy  nxkvurab frwx, x/qxelydxvhh jklcmvdias. kqnp hlrhrhokbz  "
                  "pywvvdcc. v. evzyr/uydvasjc tjlrkkgjf-ifpbdilo wstbg zgjsm u oogrb  uhepo"),
              {pointed(Step::triple_click, {160, 43}), pressing(Qt::Key_K, Qt::ControlModifier)}}},
            // A text cut whole, then an empty one set by the program: the platform's widget
            // tells a screen reader of the new text all the same.
            {"an empty text set again",
             &upper,
             false,
             {QStringLiteral("abc def\nghi"),
              {pressing(Qt::Key_A, Qt::ControlModifier), from_the_menu(QStringLiteral("Cut")),
               setting(QString())}}},
            // The first paragraph, the view three lines into it, replaced by a line break: no
            // count changes, so the platform's widget keeps the top line's number past the now
            // empty paragraph. Ctrl+Delete in the next one leaves that one's count, and the view.
            {"Ctrl+Delete after the view's paragraph was emptied",
             &lower,
             false,
             {QStringLiteral("dudivp. anpotq  xpqkysffng tscsgytktg sdpazkiwrz/qkoezfygis "
                             "ogaaomtn-fzfzytto/sns-vwqb. hma/ewjnn tvboin, d-atcxp bcdvyzmvhb, "
                             "ttmzfjnnifsiffjndgnibkjzyzoismxknbiimfdgjyollnzkfqk ujrbidruj "
                             "brvqk-hwdbldw q. pvlsmasz devjmjtexo nerqfnq/tcspivkp, ttv. zlf "
                             "mmyhojzoho ek, aiqiw  dal/dzpxlhuzg. xz-q  iizdf-heilhv rwor qaw, "
                             "gzbnibg raicfphco\nzo/q/ntgvkdp-amsaqjeq. dgobdtvwy iqxv\nvsaph hm "
                             "ppjodj. ix-jnp cwwj/mprvtwou/wcgccp"),
              {pointed(Step::triple_click, {199, 19}), pressing(Qt::Key_Return),
               pressing(Qt::Key_Delete, Qt::ControlModifier)}}},
            // A long paragraph and an empty one replaced whole by a paste of two short ones: no
            // line count the platform's widget kept changes, but it measures its widest line
            // again, which counts its range again, and the wheel has nothing to scroll.
            {"the wheel after the whole text was pasted over",
             &upper,
             false,
             {QStringLiteral("ab cd ef gh ij kl mn op qr st uv wx yz ").repeated(12) + u'\n',
              {pressing(Qt::Key_A, Qt::ControlModifier), pasting(QStringLiteral("j\n oppav")),
               pointed(Step::wheel, {0, -360})}}},
            // A line break over a selection from the text's first line to a paragraph's end, the
            // paragraph taken, after a paste and an undo: no count the platform's widget kept
            // changes, so it keeps the range it had, a line longer, and a page down goes as far.
            {"page down after a line break took a paragraph",
             &upper,
             true,
             {QStringLiteral(
                  "ua ann oeqjeaatsb-pqlxyooai  slb/cxomwajk luitfe\nnhe zxin "
                  "dfulzmcuinccvtmvtmbnlqaqqaocrbvizgnxptjyfnaigpvugqunudpxlsvwswepuwgkhcl/"
                  "odbmgyn/ftu\nuibprbigaqqvexwjhfzgbvnriyxifjurjgvfleufmbdjisebvovlohlwyfaqadcwg/"
                  "vfvc cjsyi, leu ytphzwtnv, agflh. lbjfmnwha f-kjkucvjpsl  tvqphxvor, rsxpsut, "
                  "d"),
              {pasting(QStringLiteral(" mh\nelrk w")), pressing(Qt::Key_K, Qt::ControlModifier),
               pressing(Qt::Key_Z, Qt::ControlModifier),
               pressing(Qt::Key_PageUp, Qt::ShiftModifier), pressing(Qt::Key_Return),
               pressing(Qt::Key_PageDown)}}},
        };
        const std::vector<FoundSession> near = triple_clicks_near_a_scrolled_double_click();
        found.insert(found.end(), near.begin(), near.end());
        return found;
    }();
    return all;
}

}  // namespace

class TextFieldSessions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(listen_as_screen_reader()); }

    void sessions_data() {
        QTest::addColumn<int>("pane");
        QTest::newRow("upper") << 0;
        QTest::newRow("lower") << 1;
    }
    void found_sessions_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < sessions_found().size(); ++i)
            QTest::newRow(sessions_found()[i].name) << static_cast<int>(i);
    }
    void found_sessions() {
        QFETCH(int, index);
        const FoundSession& found = sessions_found()[static_cast<std::size_t>(index)];
        const Partings parted = partings(*found.pane, found.session, found.by_program);
        const Verdicts verdicts = judged(*found.pane, found.session, parted);
        QStringList differences;
        for (const Aspect aspect : aspects) {
            const auto a = static_cast<std::size_t>(aspect);
            if (verdicts[a].unexpected)
                differences << QStringLiteral("%1 at step %2: %3")
                                   .arg(QLatin1String(name_of(aspect)))
                                   .arg(parted[a]->step + 1)
                                   .arg(parted[a]->differences.join(QStringLiteral("; ")));
        }
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));
    }

    void sessions() {
        QFETCH(int, pane);
        const Pane& p = pane == 0 ? upper : lower;
        const int first = environment_number("TEXT_FIELD_SEED", 0) + 1;
        const int count = environment_number("TEXT_FIELD_SESSIONS", 1000);
        struct Found {
            int seed = 0, sessions = 0;
            Session session;
            Parting parting;
        };
        std::array<Found, std::size(aspects)> found;
        std::array<int, std::size(known_faults)> excused{};
        for (int seed = first; seed < first + count; ++seed) {
            const Session s =
                Generator(static_cast<unsigned>(seed)).session(p, 30, long_session(seed));
            const Partings parted = partings(p, s, by_program(seed));
            const Verdicts verdicts = judged(p, s, parted);
            for (std::size_t a = 0; a < std::size(aspects); ++a) {
                if (verdicts[a].fault) {
                    ++excused[*verdicts[a].fault];
                } else if (verdicts[a].unexpected && found[a].sessions++ == 0) {
                    found[a] = {seed, 1, s, *parted[a]};
                }
            }
        }
        QStringList unexpected;
        for (const Aspect aspect : aspects) {
            Found& f = found[static_cast<std::size_t>(aspect)];
            if (f.sessions == 0) continue;
            const std::size_t step = f.parting.step;
            const Session small = shrunk(p, f.session, by_program(f.seed), aspect, f.parting);
            unexpected << QStringLiteral(
                              "%1 part in %2 of %3 sessions; the first, seed %4 (a text %5), "
                              "at step %6; as few steps as part it:\n   %7\n   %8")
                              .arg(QLatin1String(name_of(aspect)))
                              .arg(f.sessions)
                              .arg(count)
                              .arg(f.seed)
                              .arg(by_program(f.seed) ? QStringLiteral("set by the program")
                                                      : QStringLiteral("pasted"))
                              .arg(step + 1)
                              .arg(row(small), f.parting.differences.join(QStringLiteral("\n   ")));
        }
        for (std::size_t i = 0; i < std::size(known_faults); ++i) {
            const KnownFault& fault = known_faults[i];
            if (fault.pane && fault.pane != &p) continue;
            // Fonts and timing differ between machines: a fault that no session showed here is
            // told, not failed, so that its mark can go once no machine shows it.
            if (excused[i] == 0) {
                std::printf("no session showed the known fault: %s\n", fault.reason);
                continue;
            }
            std::printf("%s parts in %d sessions: %s\n", name_of(fault.aspect), excused[i],
                        fault.reason);
            QEXPECT_FAIL("", fault.reason, Continue);
            QVERIFY2(excused[i] == 0, qPrintable(QStringLiteral("%1 part in %2 sessions: %3")
                                                     .arg(QLatin1String(name_of(fault.aspect)))
                                                     .arg(excused[i])
                                                     .arg(QLatin1String(fault.reason))));
        }
        // In full, as QtTest cuts a long message short.
        for (const QString& problem : unexpected) std::printf("%s\n", qPrintable(problem));
        QVERIFY2(unexpected.isEmpty(), "the pane parts from the plain field: the cases above");
    }
};

QTEST_MAIN(TextFieldSessions)
#include "text_field_sessions_test.moc"
