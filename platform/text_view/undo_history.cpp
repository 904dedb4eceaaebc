// SPDX-License-Identifier: MIT
#include "platform/text_view/undo_history.h"

#include <utility>

UndoHistory::Entry UndoHistory::plan(Step::Kind kind, qsizetype from, qsizetype to, QString removed,
                                     bool caret_kept, Written written) {
    Entry entry;
    entry.kind_ = kind;
    entry.from_ = from;
    entry.caret_kept_ = caret_kept;
    entry.written_ = written;
    Step* last = joinable_ && done_ > 0 ? &steps_[done_ - 1] : nullptr;
    const auto deletes = [](Step::Kind k) {
        return k == Step::backspace || k == Step::forward_delete;
    };
    // Characters deleted one by one join whichever key deleted them, so long as each one taken
    // touches what the run took before, both in the text and in the order they were written: the
    // platform's document joins removals that meet in both.
    const bool touches =
        last &&
        (kind == Step::backspace ? to == last->at && written.last + 1 == last->written.first
                                 : from == last->at && last->written.last + 1 == written.first);
    const bool joins = last && ((kind == Step::typing && !deletes(last->kind) && last->length > 0 &&
                                 last->at + last->length == from && removed.isEmpty()) ||
                                (deletes(kind) && deletes(last->kind) && touches));
    if (joins) {
        entry.joins_ = last;
        // What a run of deleting took, in the text's order.
        if (kind == Step::backspace) removed += last->removed;
        if (kind == Step::forward_delete) removed.prepend(last->removed);
    } else {
        steps_.reserve(done_ + 1);
    }
    entry.removed_ = std::move(removed);
    return entry;
}

void UndoHistory::record(Entry&& entry, qsizetype added, bool ends_line) noexcept {
    steps_.resize(done_);
    if (Step* last = entry.joins_) {
        if (entry.kind_ == Step::typing) {
            last->length += added;
            last->kind = Step::typing;
        } else {
            last->removed = std::move(entry.removed_);
            if (entry.kind_ == Step::backspace) {
                last->at = entry.from_;
                last->written.first = entry.written_.first;
            } else {
                last->written.last = entry.written_.last;
            }
        }
    } else {
        steps_.push_back({entry.kind_, entry.from_, std::move(entry.removed_), added, QString(),
                          false, entry.caret_kept_, entry.written_});
    }
    done_ = steps_.size();
    joinable_ = !ends_line;
}

void UndoHistory::clear() {
    steps_.clear();
    done_ = 0;
    joinable_ = false;
}
