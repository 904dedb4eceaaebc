// SPDX-License-Identifier: MIT
// One table of what a user and a screen reader meet in a text field, run on the pane and on a
// plain QPlainTextEdit of the same size and font side by side: every row must come out the same
// on both. The fields are driven with real events only, and read as the user reads them (copy
// to the clipboard) and as a screen reader does (the accessible text interface).
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <optional>
#include <string_view>

#include "platform/code_page.h"
#include "platform/tests/text_field_driver.h"

using namespace std::string_view_literals;

namespace {

// Words of 1 to 12 letters, the same every run; with `lines`, about 60 characters to a line.
QString words(int length, bool lines) {
    QString text;
    text.reserve(length);
    unsigned seed = 12345;
    int line = 0;
    while (text.size() < length) {
        seed = seed * 1103515245u + 12345u;
        const int word = 1 + static_cast<int>((seed >> 16) % 12);
        for (int i = 0; i < word; ++i) text += QChar(u'a' + (seed >> (i % 8)) % 26);
        line += word + 1;
        if (lines && line > 60) {
            text += u'\n';
            line = 0;
        } else {
            text += u' ';
        }
    }
    text.truncate(length);
    return text;
}

// Words joined as prose joins them: by spaces, hyphens, slashes, brackets, quotes and dashes.
QString punctuated(int length) {
    const std::u16string_view joins[] = {
        u" ",      u" ",       u" ",       u"-",  u"/",       u", ",   u". ",       u"? ",
        u"?",      u"!",       u" (",      u") ", u" \"",     u"\" ",  u" \u2013 ", u"\u2014",
        u"\u2026", u" \u00AB", u"\u00BB ", u"'",  u" 12,5% ", u" $3 ", u"%"};
    QString text;
    unsigned seed = 777;
    while (text.size() < length) {
        seed = seed * 1103515245u + 12345u;
        const int word = 1 + static_cast<int>((seed >> 16) % 9);
        for (int i = 0; i < word; ++i) text += QChar(u'a' + (seed >> (i % 8)) % 26);
        const std::u16string_view join = joins[(seed >> 8) % std::size(joins)];
        text += QString::fromUtf16(join.data(), static_cast<qsizetype>(join.size()));
    }
    text.truncate(length);
    return text;
}

// Bytes at random, as the program shows them; but for the no-break space, which a plain field
// copies as a space.
QString every_byte(int length) {
    std::string bytes;
    unsigned seed = 4242;
    for (int i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        const auto byte = static_cast<char>(seed >> 16);
        bytes += byte == '\xA0' ? ' ' : byte;
    }
    return bytes_to_display(bytes);
}

// Long enough for many of the pane's pieces; a plain field slows down past a few hundred KiB
// on one line.
constexpr int long_length = 256 * 1024;

struct Sample {
    const char* name;
    QString text;
    bool every_row = true;  // else only the rows that name it
};

const std::vector<Sample>& samples() {
    static const std::vector<Sample> all = {
        {"10 on one line", QStringLiteral("abc de fgh")},
        {"10 on lines", QStringLiteral("ab\ncd\nefgh")},
        {"long on one line", words(long_length, false)},
        {"long on lines", words(long_length, true)},
        // As much as the pane is made for, on many lines, where a plain field keeps up; for a few
        // rows only, as a plain field takes some 20 s to read and undo it so often.
        {"16 MiB on lines", words(16 * 1024 * 1024, true), false},
    };
    return all;
}

enum class Place { start, middle, end };
int offset_of(Place place, const QString& text) {
    switch (place) {
        case Place::start:
            return 0;
        case Place::middle:
            return static_cast<int>(text.size() / 2);
        case Place::end:
            return static_cast<int>(text.size());
    }
    return 0;
}
const char* name_of(Place place) {
    switch (place) {
        case Place::start:
            return "start";
        case Place::middle:
            return "middle";
        case Place::end:
            return "end";
    }
    return "";
}

struct Behaviour {
    const char* name;
    Act act;
    bool one_step = false;  // one Ctrl+Z takes it back whole, and redo puts it back
    // What it puts in at the caret, where that is all it does.
    const char16_t* inserted = nullptr;
    bool moves_focus = false;
};

const std::vector<Behaviour>& behaviours() {
    using Qt::Key;
    const auto ctrl = Qt::ControlModifier;
    const auto select3 = keys(shifted({Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}));
    static const std::vector<Behaviour> all = {
        {"typing", typed(QStringLiteral("xy z")), true, u"xy z"},
        {"backspace", keys(Qt::Key_Backspace, {}, 2)},
        {"delete", keys(Qt::Key_Delete, {}, 2)},
        {"enter", then(then(typed("p"), keys(Qt::Key_Return)), typed("q")), false, u"p\nq"},
        {"tab", keys(Qt::Key_Tab), false, u"", true},
        {"left", keys(Qt::Key_Left, {}, 2)},
        {"right", keys(Qt::Key_Right, {}, 2)},
        {"up", keys(Qt::Key_Up)},
        {"down", keys(Qt::Key_Down)},
        {"home", keys(Qt::Key_Home)},
        {"end", keys(Qt::Key_End)},
        {"ctrl+home", keys(Qt::Key_Home, ctrl)},
        {"ctrl+end", keys(Qt::Key_End, ctrl)},
        {"page up", keys(Qt::Key_PageUp)},
        {"page down", keys(Qt::Key_PageDown)},
        // A run of pages keeps the caret as far down the screen as it was when the run began;
        // a page that cannot move the caret leaves the selection as it was.
        {"page down, page up", then(keys(Qt::Key_PageDown), keys(Qt::Key_PageUp))},
        {"shift+left, page down", then(keys(shifted({Qt::Key_Left})), keys(Qt::Key_PageDown))},
        {"ctrl+left", keys(Qt::Key_Left, ctrl, 2)},
        {"ctrl+right", keys(Qt::Key_Right, ctrl, 2)},
        {"shift+left", keys(shifted({Qt::Key_Left, Qt::Key_Left}))},
        {"shift+right", select3},
        {"shift+up", keys(shifted({Qt::Key_Up}))},
        {"shift+down", keys(shifted({Qt::Key_Down}))},
        {"shift+ctrl+left", keys(shifted({Qt::Key_Left, Qt::Key_Left}, ctrl))},
        {"shift+ctrl+right", keys(shifted({Qt::Key_Right, Qt::Key_Right}, ctrl))},
        {"shift+home", keys(shifted({Qt::Key_Home}))},
        {"shift+end", keys(shifted({Qt::Key_End}))},
        {"select all, type", then(keys(Qt::Key_A, ctrl), typed("w")), true},
        {"select, type", then(select3, typed("w"))},
        {"select, backspace", then(select3, keys(Qt::Key_Backspace))},
        {"copy", then(select3, keys(Qt::Key_C, ctrl))},
        {"cut", then(select3, keys(Qt::Key_X, ctrl)), true},
        {"paste", pasted(QStringLiteral("pq\nr")), true, u"pq\nr"},
        // Typing straight after a paste goes into the paste's undo step.
        {"paste, type", then(pasted(QStringLiteral("p\nq")), typed(QStringLiteral("rs"))), true,
         u"p\nqrs"},
        {"ctrl+k", keys(Qt::Key_K, ctrl)},
        {"ctrl+return", keys(Qt::Key_Return, ctrl), false, u""},
        {"click", clicked(2, Clicks::one)},
        {"drag", dragged(-2, 3)},
        // A press at either end of the selection starts a drag of it; called off, the release
        // puts the caret where the button comes up.
        {"select, drag from its end", then(select3, dragged(3, -2))},
        {"double click", clicked(1, Clicks::two)},
        {"triple click", clicked(1, Clicks::three)},
        // Shift+click grows a double click's selection by words, a triple click's by lines.
        {"double click, shift+click", then(clicked(1, Clicks::two), shift_clicked(9))},
        {"triple click, shift+click", then(clicked(1, Clicks::three), shift_clicked(30))},
        // A Shift+click at the next line's start keeps the line a triple click selected: from
        // the first line of "10 on lines", found by the generated sessions.
        {"triple click, shift+click the next line's start",
         then(clicked(1, Clicks::three), shift_clicked(3))},
        // A Shift+click inside the line a triple click selected, after a paste at the text's end,
        // takes back the triple click's selection and the column where it ended: found by the
        // generated sessions.
        {"triple click, end, paste, shift+click its end, shift+up",
         then(then(then(clicked(1, Clicks::three), keys(Qt::Key_End, ctrl)),
                   pasted(QStringLiteral("p\nq"))),
              then(clicked_past_the_end(3, Clicks::one, Qt::ShiftModifier),
                   keys(shifted({Qt::Key_Up}))))},
        // A double click that meets no word, after a stop at the text's end, leaves Shift+click
        // selecting by characters; the click far enough from it to be no triple click.
        {"double click past a stop, home, shift+click",
         then(then(keys(Qt::Key_End, ctrl), typed(".")),
              then(then(clicked_past_the_end(1, Clicks::two), keys(Qt::Key_Home)),
                   clicked_past_the_end(-4, Clicks::one, Qt::ShiftModifier)))},
        // Delete and Backspace join one step where each takes what touches the other's.
        {"delete, backspace, undo",
         then(then(keys(Qt::Key_Delete), keys(Qt::Key_Backspace)), keys(Qt::Key_Z, ctrl))},
        {"backspace, delete, undo",
         then(then(keys(Qt::Key_Backspace), keys(Qt::Key_Delete)), keys(Qt::Key_Z, ctrl))},
        // Typing where the step an undo left last ends joins that step.
        {"type, backspace, undo, type", then(then(typed("ab"), keys(Qt::Key_Backspace)),
                                             then(keys(Qt::Key_Z, ctrl), typed("cd")))},
        {"middle click", middle_clicked(2, QStringLiteral("pr im")), true},
        {"select, middle click", then(select3, middle_clicked(-1, QStringLiteral("mid"))), true},
        // As after a paste, typing straight after a middle click joins its undo step.
        {"middle click, type", then(middle_clicked(2, QStringLiteral("pr im")), typed("rs")), true},
        {"drop", dropped(QStringLiteral("dr op"), 1), true},
        {"input method", composed({}, QStringLiteral("\u00fc")), true, u"\u00fc"},
        {"input method preedit", composed(QStringLiteral("e"), QStringLiteral("\u00ea")), true,
         u"\u00ea"},
        {"dead key", dead_key(), true, u"\u00e9"},
        {"menu select all", from_menu(QStringLiteral("Select All"))},
        // An edit key offers what is selected then as the primary selection, edit or none.
        {"menu select all, undo",
         then(from_menu(QStringLiteral("Select All")), keys(Qt::Key_Z, Qt::ControlModifier))},
        {"menu copy", then(select3, from_menu(QStringLiteral("Copy")))},
        {"menu cut", then(select3, from_menu(QStringLiteral("Cut"))), true},
        {"menu paste", then(pasted("m"), from_menu(QStringLiteral("Paste"))), false, u"mm"},
        {"menu delete", then(select3, from_menu(QStringLiteral("Delete"))), true},
        {"menu undo", then(typed("uv"), from_menu(QStringLiteral("Undo")))},
    };
    return all;
}

// What a row left, read as the user reads it.
struct Outcome {
    QString text, selected, clipboard, primary, undone, redone, redone_y;
    int position = -1, anchor = -1;
    bool focused = false;
    QStringList menu;
    std::optional<std::string> bytes;  // as the program reads it, where the field can say
};

Outcome outcome_of(Field& f) {
    Outcome o;
    o.focused = f.widget->hasFocus();
    o.clipboard = clipboard()->text();
    o.primary = clipboard()->text(QClipboard::Selection);
    o.menu = f.menu;
    std::tie(o.position, o.anchor) = f.kind.caret(f.widget);
    o.selected = f.copy();
    o.text = f.copy_all();
    if (f.kind.bytes) o.bytes = f.kind.bytes(f.widget);
    f.press(Qt::Key_Z, Qt::ControlModifier);
    o.undone = f.copy_all();
    f.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    o.redone = f.copy_all();
    f.press(Qt::Key_Z, Qt::ControlModifier);
    f.press(Qt::Key_Y, Qt::ControlModifier);
    o.redone_y = f.copy_all();
    return o;
}

QStringList differences(const Outcome& pane, const Outcome& reference) {
    QStringList p;
    differ(p, "text", pane.text, reference.text);
    differ(p, "caret", pane.position, reference.position);
    differ(p, "anchor", pane.anchor, reference.anchor);
    differ(p, "selected", pane.selected, reference.selected);
    differ(p, "clipboard", pane.clipboard, reference.clipboard);
    differ(p, "primary selection", pane.primary, reference.primary);
    differ(p, "focus", pane.focused, reference.focused);
    differ(p, "menu", pane.menu.join(u','), reference.menu.join(u','));
    differ(p, "after ctrl+z", pane.undone, reference.undone);
    differ(p, "after ctrl+shift+z", pane.redone, reference.redone);
    differ(p, "after ctrl+y", pane.redone_y, reference.redone_y);
    return p;
}

// Rows that today's pane gets wrong: the faults the redesign removes. Each is a pattern over
// the row's tag; a marked row that passes shows up as XPASS, and its mark must go.
struct KnownFault {
    const char* rows;
    const char* reason;
};
const std::vector<KnownFault> known_faults = {
    {R"(^screen_reader:double click, drag from there\|long on lines\|middle\|TMemo SetText$)",
     "a drag by lines from a triple click in the middle of a long text the program set ends its "
     "caret a line further on than the plain field's (found, not yet understood)"},
    {R"(^screen_reader:select, paste\|.*\|start\|TMemo)",
     "lines pasted over a selection at a line's start: the plain field tells the line taken out "
     "and put back, the pane the selection replaced"},
};

const char* known_fault(const QString& tag) {
    const QString row = QString::fromLatin1(QTest::currentTestFunction()) + u':' + tag;
    for (const KnownFault& fault : known_faults) {
        if (QRegularExpression(QString::fromLatin1(fault.rows)).match(row).hasMatch())
            return fault.reason;
    }
    return nullptr;
}

void check(const QString& tag, const QStringList& problems) {
    if (const char* reason = known_fault(tag)) QEXPECT_FAIL("", reason, Continue);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n   "))));
}

QString row_key(const QString& tag) {
    return tag.section(u'|', 0, -2);
}

}  // namespace

Q_DECLARE_METATYPE(Act)
Q_DECLARE_METATYPE(Place)

namespace {

// What a screen reader learns of a field after a row.
struct Heard {
    QString name, text, value;
    int role = 0, count = -1, cursor = -1;
    bool multi_line = false, editable = false;
    QStringList selections, lines, events;
};

// Offsets worth asking about: the ends, the row's place and its neighbours, the middle.
QList<int> offsets_to_ask(int at, int count) {
    QList<int> offsets;
    for (const int o : {0, 1, at - 1, at, at + 1, count / 2, count - 1, count})
        if (o >= 0 && o <= count && !offsets.contains(o)) offsets << o;
    return offsets;
}

Heard heard_by_screen_reader(Field& f, const Act& act) {
    Heard h;
    Recorder::events.clear();
    Recorder::watched = f.widget;
    act.run(f);
    Recorder::watched = nullptr;
    h.events = Recorder::events;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(f.widget);
    QAccessibleTextInterface* text = face ? face->textInterface() : nullptr;
    if (!text) return h;
    h.name = face->text(QAccessible::Name);
    h.value = face->text(QAccessible::Value);
    h.role = face->role();
    h.multi_line = face->state().multiLine;
    h.editable = face->state().editable;
    h.count = text->characterCount();
    h.text = text->text(0, h.count);
    h.cursor = text->cursorPosition();
    for (int i = 0; i < text->selectionCount(); ++i) {
        int start = 0, end = 0;
        text->selection(i, &start, &end);
        h.selections << QStringLiteral("%1-%2").arg(start).arg(end);
    }
    for (const int o : offsets_to_ask(f.kind.caret(f.widget).first, h.count)) {
        int start = -1, end = -1;
        const QString line = text->textAtOffset(o, QAccessible::LineBoundary, &start, &end);
        h.lines << QStringLiteral("%1: %2-%3 \"%4\"").arg(o).arg(start).arg(end).arg(line);
    }
    return h;
}

bool has_separators(const QString& text) {
    return text.contains(QChar::LineSeparator) || text.contains(QChar::ParagraphSeparator);
}

QStringList differences(const Heard& pane, Heard reference) {
    // Qt's own field sends a line break in its text events as a paragraph separator; taken
    // here as the "\n" it reads as everywhere else.
    for (QString& event : reference.events) event.replace(QChar::ParagraphSeparator, u'\n');
    QStringList p;
    differ(p, "name", pane.name, reference.name);
    differ(p, "role", pane.role, reference.role);
    differ(p, "multi-line", pane.multi_line, reference.multi_line);
    differ(p, "editable", pane.editable, reference.editable);
    differ(p, "accessible text", pane.text, reference.text);
    differ(p, "value", pane.value, reference.value);
    differ(p, "character count", pane.count, reference.count);
    differ(p, "cursor position", pane.cursor, reference.cursor);
    differ(p, "selections", pane.selections.join(u','), reference.selections.join(u','));
    differ(p, "lines", pane.lines.join(QStringLiteral(", ")),
           reference.lines.join(QStringLiteral(", ")));
    differ(p, "events", pane.events.join(QStringLiteral(", ")),
           reference.events.join(QStringLiteral(", ")));
    return p;
}

// The lines on screen, and the text they show, read as the user reads it.
struct Shown {
    QStringList lines;
    QString text;
};

Shown shown_on_screen(Field& f, const Act& act) {
    act.run(f);
    return {f.kind.visual_lines(f.widget), f.copy_all()};
}

QStringList differences(const Shown& pane, const Shown& reference) {
    QStringList p;
    differ(p, "text", pane.text, reference.text);
    differ_lines(p, pane.lines, reference.lines);
    return p;
}

// A line broken where the pane is full, as the platform's layout breaks it: after a space, never
// before one, elsewhere where its line breaking rules allow; anywhere if the line allows nothing.
QStringList bad_breaks(const Shown& shown, bool monospaced_without_spaces) {
    QStringList p;
    QTextBoundaryFinder rules(QTextBoundaryFinder::Line, shown.text);
    const auto may_break = [&](qsizetype at) {
        if (at >= shown.text.size() || shown.text[at] == u' ') return false;
        rules.setPosition(at);
        return shown.text[at - 1] == u' ' || rules.isAtBoundary();
    };
    qsizetype width = -1;
    qsizetype start = 0;
    for (qsizetype i = 0; i + 1 < shown.lines.size(); start += shown.lines[i].size(), ++i) {
        const QString& line = shown.lines[i];
        if (line.endsWith(u'\n')) {
            width = -1;
            continue;
        }
        const qsizetype end = start + line.size();
        // A place to break with only spaces before it on the line is none: the spaces stay
        // with a word cut to fit.
        qsizetype words = start;
        while (words < end && shown.text[words] == u' ') ++words;
        bool allowed_inside = false;
        for (qsizetype at = words + 1; at < end && !allowed_inside; ++at)
            allowed_inside = may_break(at);
        if (!may_break(end) && allowed_inside)
            p << QStringLiteral("visual line %1 breaks inside a word: \"%2\"").arg(i).arg(line);
        if (monospaced_without_spaces) {
            if (width >= 0 && line.size() != width)
                p << QStringLiteral("visual line %1 is %2 long, the one before %3")
                         .arg(i)
                         .arg(line.size())
                         .arg(width);
            width = line.size();
        }
    }
    if (shown.lines.join(QString()) != shown.text)
        p << QStringLiteral("the lines do not make up the text");
    return p;
}

}  // namespace

class TextFieldTable : public QObject {
    Q_OBJECT

    // Runs a row on a fresh field of a column: the text goes in, the caret to the row's place,
    // and `read` makes the row's act and reads what it left.
    template <class Reading>
    static Reading run(const Column& column, const Pane& pane, const QString& text, Place place,
                       const Act& act, Reading (*read)(Field&, const Act&)) {
        Field f(column, pane);
        if (!f.ready()) {
            QTest::qFail("the field's window did not become active", __FILE__, __LINE__);
            return {};
        }
        f.enter(text, column.by_program);
        // Each row starts with nothing of its own in the primary selection.
        clipboard()->setText(QStringLiteral("(earlier)"), QClipboard::Selection);
        f.size = static_cast<int>(text.size());
        f.at = offset_of(place, text);
        f.kind.place(f.widget, f.at);
        return read(f, act);
    }

    // The row on the column, and its differences from the same row on the plain field.
    template <class Reading>
    static std::pair<Reading, QStringList> run_beside_reference(
        int column, std::function<Reading(const Column&)> row) {
        // Only the last: the rows of the pane's columns follow the plain field's row.
        static std::pair<QString, Reading> reference;
        const QString key = row_key(QString::fromLatin1(QTest::currentDataTag()));
        Reading got = row(columns()[static_cast<std::size_t>(column)]);
        if (column == 0) {
            reference = {key, got};
            return {got, {}};
        }
        if (reference.first != key) reference = {key, row(reference_column())};
        return {got, differences(got, reference.second)};
    }

private slots:
    void initTestCase() { QVERIFY(listen_as_screen_reader()); }

    void editing_data() {
        QTest::addColumn<int>("sample");
        QTest::addColumn<Place>("place");
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<int>("column");
        for (std::size_t s = 0; s < samples().size(); ++s)
            for (const Place place : {Place::start, Place::middle, Place::end})
                for (std::size_t b = 0; b < behaviours().size(); ++b)
                    for (std::size_t c = 0; c < columns().size(); ++c)
                        if (samples()[s].every_row ||
                            (place == Place::middle && behaviours()[b].name == "typing"sv))
                            QTest::addRow("%s|%s|%s|%s", behaviours()[b].name, samples()[s].name,
                                          name_of(place), qPrintable(columns()[c].name))
                                << int(s) << place << int(b) << int(c);
    }
    void editing() {
        QFETCH(int, sample);
        QFETCH(Place, place);
        QFETCH(int, behaviour);
        QFETCH(int, column);
        const Sample& s = samples()[static_cast<std::size_t>(sample)];
        const Behaviour& b = behaviours()[static_cast<std::size_t>(behaviour)];
        auto [got, problems] = run_beside_reference<Outcome>(column, [&](const Column& c) {
            return run<Outcome>(c, upper, s.text, place, b.act, [](Field& f, const Act& act) {
                act.run(f);
                return outcome_of(f);
            });
        });
        if (b.inserted) {
            const int at = offset_of(place, s.text);
            differ(problems, "text put in", got.text,
                   s.text.left(at) + QString::fromUtf16(b.inserted) + s.text.mid(at));
        }
        differ(problems, "focus kept", got.focused, !b.moves_focus);
        if (!got.menu.isEmpty()) {
            QStringList names = got.menu;
            names.replaceInStrings(QStringLiteral(" (off)"), QString());
            differ(problems, "menu", names.join(u','),
                   QStringLiteral("Undo,Redo,Cut,Copy,Paste,Delete,Select All"));
        }
        // The program reads each line break as CR LF; these texts hold no other byte that
        // Windows-1252 writes otherwise than Latin-1.
        if (got.bytes)
            differ(problems, "bytes", QString::fromLatin1(*got.bytes),
                   QString(got.text).replace(u'\n', QStringLiteral("\r\n")));
        if (b.one_step) {
            differ(problems, "one ctrl+z", got.undone, s.text);
            differ(problems, "redone", got.redone, got.text);
            // On an X11 desktop Redo is Ctrl+Shift+Z alone: Ctrl+Y leaves the text undone.
            differ(problems, "ctrl+y after ctrl+z", got.redone_y, s.text);
        }
        check(QString::fromLatin1(QTest::currentDataTag()), problems);
    }

    // A screen reader hears the text the user sees, a line break as "\n", at the offsets the
    // user sees, and is told of every change.
    void screen_reader_data() {
        QTest::addColumn<int>("sample");
        QTest::addColumn<Place>("place");
        QTest::addColumn<Act>("act");
        QTest::addColumn<int>("column");
        const Act shift_click{[](Field& f) {
            const QPoint at = f.point(std::clamp(f.at + 2, 0, f.size));
            QTest::mouseClick(mouse_target(f.widget), Qt::LeftButton, Qt::ShiftModifier, at);
        }};
        const Act emptied{[](Field& f) { f.kind.set_text(f.widget, {}); }};
        const std::vector<std::pair<const char*, Act>> acts = {
            {"placed", Act{[](Field&) {}}},
            {"typing", typed(QStringLiteral("xy z"))},
            {"enter", keys(Qt::Key_Return)},
            {"backspace", keys(Qt::Key_Backspace)},
            {"delete", keys(Qt::Key_Delete)},
            {"shift+right", keys(shifted({Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}))},
            {"shift+left", keys(shifted({Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}))},
            // A selection dropped with the caret where it is, and with the caret moving.
            {"shift+right, right",
             then(keys(shifted({Qt::Key_Right, Qt::Key_Right})), keys(Qt::Key_Right))},
            {"shift+left, left",
             then(keys(shifted({Qt::Key_Left, Qt::Key_Left})), keys(Qt::Key_Left))},
            {"shift+right, left",
             then(keys(shifted({Qt::Key_Right, Qt::Key_Right})), keys(Qt::Key_Left))},
            {"paste", pasted(QStringLiteral("pq\nr"))},
            {"paste a line's end", pasted(QStringLiteral("p\n"))},
            {"select all", keys(Qt::Key_A, Qt::ControlModifier)},
            {"select, paste",
             then(keys(shifted({Qt::Key_Right, Qt::Key_Right})), pasted(QStringLiteral("pq\nr")))},
            {"select, type", then(keys(shifted({Qt::Key_Left, Qt::Key_Left})), typed("t"))},
            {"click", clicked(2, Clicks::one)},
            {"shift+click", shift_click},
            {"double click", clicked(1, Clicks::two)},
            // Shift+click extends the word or the line clicked before, or takes it back.
            {"double click, shift+click", then(clicked(-3, Clicks::two), shift_click)},
            {"triple click, shift+click", then(clicked(0, Clicks::three), shift_click)},
            {"triple click, shift+left, shift+click",
             then(then(clicked(0, Clicks::three), keys(Qt::Key_Left, Qt::ShiftModifier)),
                  shift_click)},
            // A page key sets its cursor whole: the selection is told before the caret.
            {"shift+page up", keys(Qt::Key_PageUp, Qt::ShiftModifier)},
            {"select, middle click",
             then(keys(shifted({Qt::Key_Left, Qt::Key_Left})), Act{[](Field& f) {
                      const QPoint at = f.point(std::clamp(f.at + 3, 0, f.size));
                      QTest::mouseClick(mouse_target(f.widget), Qt::MiddleButton, {}, at);
                  }})},
            {"drag", dragged(-2, 3)},
            // Pressed where a double click was, the drag goes on by lines.
            {"double click, drag from there", then(clicked(0, Clicks::two), dragged(0, 4))},
            {"select, click",
             then(keys(shifted({Qt::Key_Right, Qt::Key_Right})), clicked(0, Clicks::one))},
            // Undoing a word deletion: the caret that deleted hears nothing of the text put back.
            {"type, ctrl+backspace, undo", then(then(typed(QStringLiteral("ab cd")),
                                                     keys(Qt::Key_Backspace, Qt::ControlModifier)),
                                                keys(Qt::Key_Z, Qt::ControlModifier))},
            // What a command does to the other pane, the focus in it.
            {"set by the program", Act{[](Field& f) {
                 f.kind.set_text(f.widget, QStringLiteral("set by\nthe program"));
             }}},
            {"select, set by the program",
             then(keys(shifted({Qt::Key_Right, Qt::Key_Right})), Act{[](Field& f) {
                      f.kind.set_text(f.widget, QStringLiteral("set by\nthe program"));
                  }})},
            {"emptied by the program", emptied},
            {"select, emptied by the program",
             then(keys(shifted({Qt::Key_Right, Qt::Key_Right})), emptied)},
            {"emptied, then set by the program", Act{[](Field& f) {
                 f.kind.set_text(f.widget, {});
                 f.kind.set_text(f.widget, QStringLiteral("new"));
             }}},
        };
        for (std::size_t s = 0; s < samples().size(); ++s)
            for (const Place place : {Place::start, Place::middle, Place::end})
                for (const auto& [name, act] : acts)
                    for (std::size_t c = 0; c < columns().size(); ++c)
                        if (samples()[s].every_row || (place != Place::start && name == "typing"sv))
                            QTest::addRow("%s|%s|%s|%s", name, samples()[s].name, name_of(place),
                                          qPrintable(columns()[c].name))
                                << int(s) << place << act << int(c);
    }
    void screen_reader() {
        QFETCH(int, sample);
        QFETCH(Place, place);
        QFETCH(Act, act);
        QFETCH(int, column);
        const Sample& s = samples()[static_cast<std::size_t>(sample)];
        auto [got, problems] = run_beside_reference<Heard>(column, [&](const Column& c) {
            return run<Heard>(c, upper, s.text, place, act, heard_by_screen_reader);
        });
        differ(problems, "name", got.name, QStringLiteral("Original text or text to encrypt"));
        differ(problems, "role", got.role, QAccessible::EditableText);
        differ(problems, "character count", got.count, got.text.size());
        differ(problems, "value beside text", got.value, got.text);
        // Qt's own field says a line break in its events as a paragraph separator (see
        // differences()); a pane must say "\n" there too.
        const QString events = column == 0 ? QString() : got.events.join(QString());
        if (has_separators(got.text) || has_separators(events))
            problems << QStringLiteral("a line or paragraph separator is heard");
        check(QString::fromLatin1(QTest::currentDataTag()), problems);
    }

    // A long line breaks on screen only where the pane is full: where the platform's line
    // breaking allows, else anywhere; in the lower pane's monospaced font a line with no place
    // to break then has visual lines all equally long but the last.
    void wrapping_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("monospaced_without_spaces");
        QTest::addColumn<Act>("act");
        QTest::addColumn<int>("column");
        QString letters;
        for (int i = 0; i < 20000; ++i) letters += QChar(u'a' + i % 26);
        const QString long_word = words(9000, false) + QString(400, u'w') + words(9000, false);
        const std::vector<std::pair<const char*, Act>> acts = {
            {"as put in", Act{[](Field&) {}}},
            {"typed into", then(keys(Qt::Key_Home, Qt::ControlModifier),
                                then(keys(Qt::Key_Down, {}, 30), typed(QStringLiteral("abcd"))))},
        };
        for (const Pane* pane : {&upper, &lower})
            for (const auto& [act_name, act] : acts) {
                const std::vector<std::tuple<const char*, QString, bool>> texts = {
                    {"short, no spaces", letters.left(1500), pane == &lower},
                    {"short words", words(1500, false), false},
                    {"long, no spaces", letters, pane == &lower},
                    {"long words", samples()[2].text, false},
                    {"long lines of words", samples()[3].text, false},
                    // Punctuation breaks a line where the platform's rules say, bytes of
                    // every kind as a cipher text holds them.
                    {"words and punctuation", punctuated(9000), false},
                    {"every byte", every_byte(20000), false},
                    // Where a "?" follows a letter as a line break may: a break is no "?".
                    {"long lines with ?",
                     QString(samples()[3].text)
                         .replace(QStringLiteral("e "), QStringLiteral("e? "))
                         .replace(QStringLiteral("k "), QStringLiteral("k? ")),
                     false},
                    {"long, a long word", long_word, false},
                    // Texts the generated ones found, as the plain field breaks them: kerning
                    // with the character after a line's last, ligatures and runs of them,
                    // spaces before a word cut to fit, a glyph reaching into a space after a cut
                    // word, and numbers judged among the numbers and signs about them.
                    {"found by generated texts",
                     QStringLiteral(
                         "blPrtIuzac\u00e8c\u00e9qNkrue\u00e7qdnfrvjimefrMaxoaifgeMOkkxo\n"
                         " kwzl\u00fcflksehnxgoxdwo\u00f6rddufi\u00e8kfk\u00c6\u017eiestqh\n"
                         "sfimpbolcso ftb      \u00ab\u00a3+1/2\u00bb fflcp xqwqdjrzr Afiwnei\n"
                         "jeuhcsfjqn\u00f6dpgdvtsfitmfadrXvffHuzazijxqlzmmjwfff\n"
                         "yxuxopsvri\u00dfxxBrxytmiiyBnnyhvihjuujjcsrt\u00e7srufnwjir \n"
                         "2\u2030pfr  www.Wknjg.org OkrFxwww.yxppao\u00c5yvv.orgyil\u00f1uori"
                         "\u00e7 unydgrjit \u00a50.5) \u00a5\n"
                         "https://ewyxapflD.com/\u017eiMgd?q=vtx&n=407 $(202\n"
                         "umfgdht y u\u00f6 Hqs  tpqk\u00c5d wsrd\u00fc czp\u00dfXpHofp "
                         "\u00a30.5) \u00b11"),
                     false},
                };
                for (const auto& [name, text, mono] : texts)
                    for (std::size_t c = 0; c < columns().size(); ++c)
                        QTest::addRow("%s|%s|%s|%s", name, act_name, pane->name,
                                      qPrintable(columns()[c].name))
                            << text << mono << act << int(c);
            }
    }
    void wrapping() {
        QFETCH(QString, text);
        QFETCH(bool, monospaced_without_spaces);
        QFETCH(Act, act);
        QFETCH(int, column);
        const Pane& pane = QByteArray(QTest::currentDataTag()).contains("|lower|") ? lower : upper;
        auto [got, problems] = run_beside_reference<Shown>(column, [&](const Column& c) {
            return run<Shown>(c, pane, text, Place::start, act, shown_on_screen);
        });
        problems += bad_breaks(got, monospaced_without_spaces);
        check(QString::fromLatin1(QTest::currentDataTag()), problems);
    }

    // With no program owning the primary selection, a middle click in a pane puts nothing in
    // and takes nothing away. (Qt 6.4's plain field crashes there: no reference to run.)
    void middle_click_with_nothing_selected_anywhere() {
        QVERIFY(clipboard()->supportsSelection());
        for (std::size_t c = 1; c < columns().size(); ++c) {
            const int after = run<int>(columns()[c], upper, QStringLiteral("abc de"), Place::end,
                                       {}, [](Field& f, const Act&) {
                                           clipboard()->clear(QClipboard::Selection);
                                           QTest::mouseClick(mouse_target(f.widget),
                                                             Qt::MiddleButton, {}, f.point(2));
                                           return static_cast<int>(f.copy_all().size());
                                       });
            QCOMPARE(after, 6);
        }
    }
};

QTEST_MAIN(TextFieldTable)
#include "text_field_table_test.moc"
