// SPDX-License-Identifier: MIT
#include "platform/text_view/gap_buffer.h"

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <string>

#include "testing/failing_allocator.h"

namespace {

// Joins the text on both sides of the gap, so a comparison sees the content wherever the gap lies.
// The sizes are passed because a view's data need not end in a null character.
std::u16string whole(const GapBuffer& buffer) {
    std::u16string text(buffer.before().utf16(), static_cast<std::size_t>(buffer.before().size()));
    text.append(buffer.after().utf16(), static_cast<std::size_t>(buffer.after().size()));
    return text;
}

// One whole edit in the order the buffer needs: open names the range to go and the length to come,
// write fills it, close ends the edit.
void replace(GapBuffer& buffer, qsizetype from, qsizetype to, const std::u16string& with) {
    buffer.open(from, to, static_cast<qsizetype>(with.size()));
    buffer.write(QStringView(with.data(), static_cast<qsizetype>(with.size())));
    buffer.close();
}

// Edits anywhere, of any size, with the gap moved both ways and grown, beside a plain string.
TEST(GapBuffer, EditsAsAPlainStringDoes) {
    std::mt19937 random(7);
    const auto below = [&](qsizetype n) {
        return std::uniform_int_distribution<qsizetype>(0, n - 1)(random);
    };
    GapBuffer buffer;
    std::u16string model;
    for (int edit = 0; edit < 2000; ++edit) {
        const auto size = static_cast<qsizetype>(model.size());
        const qsizetype from = below(size + 1);
        // below leaves out its upper bound, hence the + 1. At most 40 characters go and the range
        // stays within the text; an empty text gives 0 to 0.
        const qsizetype to = from + below(std::min<qsizetype>(size - from, 40) + 1);
        // Every hundredth edit, the first included, may bring up to 2999 characters instead of 29,
        // which is what pushes the buffer to grow.
        std::u16string with(static_cast<std::size_t>(below(edit % 100 == 0 ? 3000 : 30)), u' ');
        for (char16_t& c : with) c = static_cast<char16_t>(u'a' + below(26));
        replace(buffer, from, to, with);
        model.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), with);
        ASSERT_EQ(buffer.size(), static_cast<qsizetype>(model.size())) << "edit " << edit;
        ASSERT_EQ(whole(buffer), model) << "edit " << edit;
    }
    const auto size = static_cast<qsizetype>(model.size());
    // The start, a place inside, and the last five characters, whose slice ends exactly at the
    // text's end.
    for (const qsizetype from : {qsizetype{0}, size / 3, size - 5}) {
        EXPECT_EQ(buffer.slice(from, from + 5).toStdU16String(),
                  model.substr(static_cast<std::size_t>(from), 5));
        EXPECT_EQ(buffer.at(from), model[static_cast<std::size_t>(from)]);
    }
}

TEST(GapBuffer, WritesOfItsOwnAndDiscards) {
    GapBuffer buffer;
    replace(buffer, 0, 0, u"alpha beta");
    // Five characters are announced in place of "beta": two stored directly through next() and
    // counted by wrote(2), then three through write.
    buffer.open(6, 10, 5);
    buffer.next()[0] = u'g';
    buffer.next()[1] = u'a';
    buffer.wrote(2);
    buffer.write(u"mma");
    buffer.close();
    EXPECT_EQ(whole(buffer), u"alpha gamma");

    buffer.open(0, 5, 4);
    buffer.write(u"beta");
    // The edit is dropped after its text was written, so both the removed "alpha" and the position
    // of what follows must come back.
    buffer.discard();
    EXPECT_EQ(whole(buffer), u"alpha gamma");
}

// Memory that runs out as the buffer grows leaves the text as it was, ready for the next edit.
TEST(GapBuffer, MemoryRunningOutChangesNothing) {
    GapBuffer buffer;
    replace(buffer, 0, 0, u"kept");
    const std::u16string longer(10000, u'x');
    {
        // The block ends this object's life before the checks below, which build strings of their
        // own.
        FailingAllocations failing(1, FailingAllocations::Mode::only_that_one);
        EXPECT_THROW(buffer.open(2, 2, static_cast<qsizetype>(longer.size())), std::bad_alloc);
    }
    EXPECT_EQ(whole(buffer), u"kept");
    // An insertion at the same place shows that the failed open left no edit half begun.
    replace(buffer, 2, 2, u"-");
    EXPECT_EQ(whole(buffer), u"ke-pt");
}

}  // namespace
