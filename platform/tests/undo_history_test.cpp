// SPDX-License-Identifier: MIT
#include "platform/text_view/undo_history.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Step = UndoHistory::Step;

// An edit as the view makes it: [from, to), which held `removed`, gave way to `added` characters.
// What it removed was written `written` characters into the text's writing; unless told, at
// `from`, as in a text written whole that nothing before the edit has changed.
struct Edit {
    Step::Kind kind;
    qsizetype from, to;
    const char* removed;
    qsizetype added;
    bool ends_line = false;
    qsizetype written = -1;
};

void make(UndoHistory& history, const Edit& e) {
    const auto first = static_cast<std::uintptr_t>(e.written >= 0 ? e.written : e.from);
    const UndoHistory::Written written{first,
                                       first + static_cast<std::uintptr_t>(e.to - e.from) - 1};
    auto entry = history.plan(e.kind, e.from, e.to, QString::fromLatin1(e.removed), false, written);
    history.record(std::move(entry), e.added, e.ends_line);
}

// The steps as undo meets them, last first: "at:removed:length".
std::vector<std::string> undone(UndoHistory& history) {
    std::vector<std::string> steps;
    // Empties the undo side of the history: each pass reads the newest step and then marks it
    // undone, which brings the one before it to the top.
    while (history.can_undo()) {
        const Step& step = history.to_undo();
        // Built before undone() is called, so that nothing is read through the reference after the
        // history has moved on. "3:de:0" is a step at 3 that took out "de" and put nothing in.
        steps.push_back(std::to_string(step.at) + ':' + step.removed.toStdString() + ':' +
                        std::to_string(step.length));
        history.undone();
    }
    return steps;
}

// Edits stand in the order they are made, steps in the order undo meets them, so two edits that do
// not join appear reversed in `steps`.
struct Case {
    const char* name;
    std::vector<Edit> edits;
    std::vector<std::string> steps;
};

TEST(UndoHistory, JoinsRunsAsThePlatformsWidgetsDo) {
    const Case cases[] = {
        {"typing on where it ended",
         {{Step::typing, 0, 0, "", 1}, {Step::typing, 1, 1, "", 2}},
         {"0::3"}},
        {"typing elsewhere",
         {{Step::typing, 0, 0, "", 1}, {Step::typing, 5, 5, "", 1}},
         {"5::1", "0::1"}},
        {"typing over a selection",
         {{Step::typing, 0, 0, "", 1}, {Step::typing, 1, 3, "ab", 1}},
         {"1:ab:1", "0::1"}},
        {"typing after a paste",
         {{Step::other, 0, 0, "", 4}, {Step::typing, 4, 4, "", 1}},
         {"0::5"}},
        {"typing after a line break",
         {{Step::typing, 0, 0, "", 1, true}, {Step::typing, 1, 1, "", 1}},
         {"1::1", "0::1"}},
        {"typing after Backspace",
         {{Step::backspace, 2, 3, "c", 0}, {Step::typing, 2, 2, "", 1}},
         {"2::1", "2:c:0"}},
        {"a run of Backspace",
         {{Step::backspace, 4, 5, "e", 0}, {Step::backspace, 3, 4, "d", 0}},
         {"3:de:0"}},
        {"a run of Delete",
         {{Step::forward_delete, 3, 4, "d", 0}, {Step::forward_delete, 3, 4, "e", 0, false, 4}},
         {"3:de:0"}},
        // Either key joins a run of the other where what it takes touches what the run took.
        {"Backspace after Delete",
         {{Step::forward_delete, 3, 4, "d", 0}, {Step::backspace, 2, 3, "c", 0}},
         {"2:cd:0"}},
        {"Delete after Backspace",
         {{Step::backspace, 2, 3, "c", 0}, {Step::forward_delete, 2, 3, "d", 0, false, 3}},
         {"2:cd:0"}},
        // Touching in the text is not enough: in "abcxd", with the x deleted first, the c and
        // the d meet only in the text, not in the order they were written.
        {"Delete after Backspace, a character taken out between them before",
         {{Step::other, 3, 4, "x", 0},
          {Step::backspace, 2, 3, "c", 0},
          {Step::forward_delete, 2, 3, "d", 0, false, 4}},
         {"2:d:0", "2:c:0", "3:x:0"}},
        {"Backspace after Delete, a character taken out between them before",
         {{Step::other, 2, 3, "x", 0},
          {Step::forward_delete, 2, 3, "d", 0, false, 3},
          {Step::backspace, 1, 2, "b", 0}},
         {"1:b:0", "2:d:0", "2:x:0"}},
        // A character typed into a text is written after all of it, beside nothing it meets there.
        {"a run of Backspace into a typed character",
         {{Step::backspace, 3, 4, "t", 0, false, 100}, {Step::backspace, 2, 3, "c", 0}},
         {"2:c:0", "3:t:0"}},
        {"Delete away from a run of Backspace",
         {{Step::backspace, 2, 3, "c", 0}, {Step::forward_delete, 3, 4, "e", 0}},
         {"3:e:0", "2:c:0"}},
        {"Backspace away from the run",
         {{Step::backspace, 4, 5, "e", 0}, {Step::backspace, 1, 2, "b", 0}},
         {"1:b:0", "4:e:0"}},
    };
    for (const Case& c : cases) {
        UndoHistory history;
        for (const Edit& e : c.edits) make(history, e);
        EXPECT_EQ(undone(history), c.steps) << c.name;
    }
}

TEST(UndoHistory, AnEndedRunIsNotJoinedAndAnUndoResumesIt) {
    UndoHistory history;
    make(history, {Step::typing, 0, 0, "", 2});
    // Without this the typing at 2 would go on where the first ended, and the step on top would
    // have length 3 instead of 1.
    history.end_run();
    make(history, {Step::typing, 2, 2, "", 1});
    // An assertion that stops the test, since to_undo() is read next and needs a step to be there.
    ASSERT_TRUE(history.can_undo());
    EXPECT_EQ(history.to_undo().length, 1);

    history.undone();
    // The step of 2 characters is on top again, and its run is open once more. Typing 3 at 2,
    // where it ended, makes it 2 + 3 = 5 characters long.
    history.resume_run();
    make(history, {Step::typing, 2, 2, "", 3});
    EXPECT_FALSE(history.can_redo());  // the undone step is gone
    EXPECT_EQ(undone(history), std::vector<std::string>{"0::5"});
}

TEST(UndoHistory, ChainedStepsAndRedo) {
    UndoHistory history;
    make(history, {Step::other, 0, 3, "abc", 0});
    make(history, {Step::other, 5, 5, "", 3});
    // Marks the newest step, the one at 5; the step at 0 stays below it, so clear() still has
    // something to remove at the end.
    history.chain_last();
    EXPECT_TRUE(history.to_undo().chained);
    history.undone();
    EXPECT_TRUE(history.can_redo());
    EXPECT_EQ(history.to_redo().at, 5);
    // Drops the redo side alone. The undo side is emptied by clear().
    history.drop_undone();
    EXPECT_FALSE(history.can_redo());
    history.clear();
    EXPECT_FALSE(history.can_undo());
}

}  // namespace
