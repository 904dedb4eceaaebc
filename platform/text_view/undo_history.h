// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

// The edits of a text that can be undone and redone, and the one rule by which an edit joins
// the step before it, as in the platform's text widgets: typing goes on in the step of the
// typing or entry before it, where it ends, unless that was a deletion or ended a line; a run of
// Backspace or of Delete is one step.
class UndoHistory {
public:
    // Where the first and the last of removed characters stand in the order the text was
    // written (`PieceTable::written_order`): the platform's document joins a removal to a run of
    // them only where what it takes was written right beside what the run took.
    struct Written {
        std::uintptr_t first;
        std::uintptr_t last;
    };
    // One step: at `at`, `removed` gave way to `length` characters; `inserted` holds them while
    // the step is undone.
    struct Step {
        enum Kind { typing, backspace, forward_delete, other } kind;
        qsizetype at;
        QString removed;
        qsizetype length;
        QString inserted;
        bool chained;     // undone and redone with the step before it
        bool caret_kept;  // the caret stood at its start and stayed there
        Written written;  // what a run of deleting took
    };

    // An edit planned before the text changes: whatever it needs memory for is had here, so
    // that recording it once the text has changed cannot fail.
    class Entry {
        friend class UndoHistory;
        Step::Kind kind_ = Step::other;
        qsizetype from_ = 0;
        bool caret_kept_ = false;
        Written written_{};
        QString removed_;
        Step* joins_ = nullptr;
    };
    Entry plan(Step::Kind kind, qsizetype from, qsizetype to, QString removed,
               bool caret_kept = false, Written written = {});
    // The planned edit has put `added` characters at its place; `ends_line` when the last of
    // them is a line break, after which typing starts a step of its own. Drops what was undone.
    void record(Entry&& entry, qsizetype added, bool ends_line) noexcept;

    // The next edit starts a step of its own, whatever it is.
    void end_run() { joinable_ = false; }
    // Typing where the step last done ends joins it again, as after an undo.
    void resume_run() { joinable_ = true; }

    bool can_undo() const { return done_ > 0; }
    bool can_redo() const { return done_ < steps_.size(); }
    Step& to_undo() { return steps_[done_ - 1]; }
    Step& to_redo() { return steps_[done_]; }
    void undone() { --done_; }
    void redone() { ++done_; }
    // The step last done goes with the one before it when undone or redone.
    void chain_last() { steps_[done_ - 1].chained = true; }
    // What was undone can no longer be redone.
    void drop_undone() { steps_.resize(done_); }
    void clear();

private:
    std::vector<Step> steps_;
    std::size_t done_ = 0;
    bool joinable_ = false;
};
