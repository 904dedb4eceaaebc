// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <memory>

// A text of UTF-16 code units with a gap at the place of the last edit, so that a run of edits
// in one place moves nothing else. Its memory is kept for the next text, which is often as
// long: fresh memory costs more than the copy into it.
//
// An edit opens room for the new text in place of a stretch, writes the new text, then closes;
// memory running out while it opens, or while the caller makes what it writes, leaves the text
// as it was.
class GapBuffer {
public:
    qsizetype size() const { return capacity_ - (gap_end_ - gap_); }
    char16_t at(qsizetype i) const { return chars_.get()[i < gap_ ? i : i + (gap_end_ - gap_)]; }
    QString slice(qsizetype from, qsizetype to) const;
    // The two runs of characters on either side of the gap.
    QStringView before() const { return {chars_.get(), gap_}; }
    QStringView after() const { return {chars_.get() + gap_end_, capacity_ - gap_end_}; }

    // Makes room for `room` characters to replace [from, to), which stays until close().
    void open(qsizetype from, qsizetype to, qsizetype room);
    // Writes at the gap, into the room that open() left.
    void write(QStringView piece);
    // Where the next characters go, for a writer of its own that then says how many it wrote.
    char16_t* next() { return chars_.get() + gap_; }
    void wrote(qsizetype count) { gap_ += count; }
    // What was written replaces [from, to); or is dropped, and the text is as before.
    void close() noexcept;
    void discard() noexcept;

private:
    std::unique_ptr<char16_t[]> chars_;
    qsizetype capacity_ = 0;
    qsizetype gap_ = 0;
    qsizetype gap_end_ = 0;
    qsizetype opened_from_ = 0;
    qsizetype opened_to_ = 0;
};
