// SPDX-License-Identifier: MIT
#include "platform/text_view/piece_table.h"

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <string>
#include <vector>

#include "testing/failing_allocator.h"

namespace {

std::u16string whole(const PieceTable& text) {
    std::u16string all;
    for (const QStringView piece : text.pieces())
        all.append(piece.utf16(), static_cast<std::size_t>(piece.size()));
    return all;
}

void replace(PieceTable& text, qsizetype from, qsizetype to, const std::u16string& with) {
    text.open(from, to, static_cast<qsizetype>(with.size()));
    text.write(QStringView(with.data(), static_cast<qsizetype>(with.size())));
    text.close();
}

// Edits anywhere, of any size, runs of typing and of deleting among them, beside a plain string;
// every character read back by position and by stretch, and looked for in a stretch, and when
// it was written told as the count of characters any edit wrote before it.
TEST(PieceTable, EditsAsAPlainStringDoes) {
    std::mt19937 random(7);
    const auto below = [&](qsizetype n) {
        return std::uniform_int_distribution<qsizetype>(0, n - 1)(random);
    };
    PieceTable text;
    std::u16string model;
    std::vector<std::uintptr_t> written;  // for each character of the model
    std::uintptr_t written_before = 0;
    qsizetype caret = 0;
    for (int edit = 0; edit < 3000; ++edit) {
        const auto size = static_cast<qsizetype>(model.size());
        qsizetype from = below(size + 1);
        qsizetype to = from + below(std::min<qsizetype>(size - from, 40) + 1);
        std::u16string with(static_cast<std::size_t>(below(edit % 100 == 0 ? 70000 : 30)), u' ');
        switch (below(4)) {
            case 0:  // typing on
                from = to = std::min(caret, size);
                with.resize(1);
                break;
            case 1:  // Backspace
                to = std::min(caret, size);
                from = std::max<qsizetype>(0, to - 1);
                with.clear();
                break;
            default:
                break;
        }
        for (char16_t& c : with) c = static_cast<char16_t>(u'a' + below(26));
        replace(text, from, to, with);
        model.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), with);
        std::vector<std::uintptr_t> now(with.size());
        for (std::uintptr_t& n : now) n = written_before++;
        written.erase(written.begin() + from, written.begin() + to);
        written.insert(written.begin() + from, now.begin(), now.end());
        caret = from + static_cast<qsizetype>(with.size());
        ASSERT_EQ(text.size(), static_cast<qsizetype>(model.size())) << "edit " << edit;
        ASSERT_EQ(whole(text), model) << "edit " << edit;
        if (!model.empty()) {
            const qsizetype at = below(static_cast<qsizetype>(model.size()));
            ASSERT_EQ(text.at(at), model[static_cast<std::size_t>(at)]) << "edit " << edit;
            ASSERT_EQ(text.written_order(at), written[static_cast<std::size_t>(at)])
                << "edit " << edit;
            const qsizetype end = at + below(static_cast<qsizetype>(model.size()) - at + 1);
            ASSERT_EQ(
                text.slice(at, end).toStdU16String(),
                model.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(end - at)))
                << "edit " << edit;
            // A letter in one text in 26, so that many a stretch holds none.
            const std::size_t q = model.find(u'q', static_cast<std::size_t>(at));
            ASSERT_EQ(text.index_of(u'q', at, end),
                      q < static_cast<std::size_t>(end) ? static_cast<qsizetype>(q) : -1)
                << "edit " << edit;
            const std::size_t piece = text.piece_at(at);
            ASSERT_LE(text.piece_start(piece), at);
            ASSERT_LT(at, text.piece_start(piece) + text.pieces()[piece].size());
        }
    }
}

// The promise that makes a keystroke cost the keystroke: a run of typing or of deleting in one
// place keeps the text in as few pieces as before it.
TEST(PieceTable, TypingInOnePlaceGrowsOnePiece) {
    PieceTable text;
    replace(text, 0, 0, std::u16string(100000, u'x'));
    for (int i = 0; i < 5000; ++i) replace(text, 50000 + i, 50000 + i, u"y");
    EXPECT_EQ(text.pieces().size(), 3u);
    for (int i = 0; i < 2000; ++i) replace(text, 54999 - i, 55000 - i, u"");
    EXPECT_EQ(text.pieces().size(), 3u);
    EXPECT_EQ(text.size(), 103000);
    EXPECT_EQ(text.slice(49999, 50001).toStdU16String(), u"xy");
    EXPECT_EQ(text.slice(52999, 53001).toStdU16String(), u"yx");
}

// A text set anew after one as long was emptied is written where the old one was, and counted
// after it.
TEST(PieceTable, ATextSetAnewIsCountedAfterTheOld) {
    PieceTable text;
    replace(text, 0, 0, std::u16string(100000, u'x'));
    replace(text, 0, 100000, u"");
    replace(text, 0, 0, std::u16string(100000, u'y'));
    EXPECT_EQ(text.written_order(0), 100000u);
    EXPECT_EQ(text.written_order(99999), 199999u);
}

TEST(PieceTable, WritesOfItsOwnAndDiscards) {
    PieceTable text;
    replace(text, 0, 0, u"alpha beta");
    text.open(6, 10, 5);
    text.next()[0] = u'g';
    text.next()[1] = u'a';  // not yet counted
    text.wrote(2);
    text.write(u"mma");
    text.close();
    EXPECT_EQ(whole(text), u"alpha gamma");

    text.open(0, 5, 4);
    text.write(u"beta");
    text.discard();
    EXPECT_EQ(whole(text), u"alpha gamma");
    replace(text, 11, 11, u"!");
    EXPECT_EQ(whole(text), u"alpha gamma!");
}

// Memory that runs out as an edit opens, at any of its allocations, leaves the text as it was,
// ready for the next edit; closing an edit allocates nothing, inside a piece or past its end.
TEST(PieceTable, MemoryRunningOutChangesNothing) {
    std::size_t allocations = 0;
    {
        PieceTable text;
        replace(text, 0, 0, u"kept");
        const FailingAllocations counting(1000, FailingAllocations::Mode::only_that_one);
        text.open(2, 2, 100000);
        allocations = FailingAllocations::count();
    }
    ASSERT_GE(allocations, 1u);
    for (std::size_t failing_one = 1; failing_one <= allocations; ++failing_one) {
        PieceTable text;
        replace(text, 0, 0, u"kept");
        {
            const FailingAllocations failing(failing_one, FailingAllocations::Mode::only_that_one);
            EXPECT_THROW(text.open(2, 2, 100000), std::bad_alloc) << "allocation " << failing_one;
        }
        EXPECT_EQ(whole(text), u"kept") << "allocation " << failing_one;
        replace(text, 2, 2, u"-");
        EXPECT_EQ(whole(text), u"ke-pt") << "allocation " << failing_one;
    }
    for (const qsizetype at : {2, 5}) {
        PieceTable text;
        replace(text, 0, 0, u"kept");
        replace(text, 4, 4, u"!");
        text.open(at, at, 3);
        text.write(u"abc");
        const FailingAllocations failing(1, FailingAllocations::Mode::from_then_on);
        text.close();
        EXPECT_EQ(FailingAllocations::count(), 0u) << "at " << at;
    }
}

}  // namespace
