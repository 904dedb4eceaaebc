// SPDX-License-Identifier: MIT
// The failing allocator fails exactly the allocation it is told to, in every form, and Qt's
// containers meet it as they meet memory running out.
#include "testing/failing_allocator.h"

#include <gtest/gtest.h>

#include <QString>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>

namespace {

using Mode = FailingAllocations::Mode;

// Makes `tries` allocations of one form and says which of them failed, as a string of '.' and
// 'x'. The pointer is volatile so the compiler keeps every pair of new and delete.
template <class Allocate>
std::string outcomes(std::size_t nth, Mode mode, int tries, Allocate allocate) {
    std::string seen;
    const FailingAllocations failing(nth, mode);
    for (int i = 0; i < tries; ++i) seen += allocate() ? '.' : 'x';
    return seen;
}

bool plain_new() {
    try {
        int* volatile p = new int(1);
        delete p;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool array_new() {
    try {
        char* volatile p = new char[100];
        delete[] p;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

struct alignas(64) Wide {
    char bytes[64];
};

bool aligned_new() {
    try {
        Wide* volatile p = new Wide;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
        delete p;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool nothrow_new() {
    int* volatile p = new (std::nothrow) int(1);
    delete p;
    return p != nullptr;
}

bool aligned_nothrow_new() {
    Wide* volatile p = new (std::nothrow) Wide;
    delete p;
    return p != nullptr;
}

bool qt_string() {
    try {
        QString text(1000, u'a');
        return text.size() == 1000;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

TEST(FailingAllocator, FailsTheNthAndThenAsTold) {
    EXPECT_EQ(outcomes(3, Mode::only_that_one, 5, plain_new), "..x..");
    EXPECT_EQ(outcomes(3, Mode::from_then_on, 5, plain_new), "..xxx");
    EXPECT_EQ(outcomes(1, Mode::only_that_one, 3, plain_new), "x..");
    EXPECT_EQ(outcomes(2, Mode::only_that_one, 3, array_new), ".x.");
    EXPECT_EQ(outcomes(2, Mode::only_that_one, 3, aligned_new), ".x.");
    EXPECT_EQ(outcomes(2, Mode::from_then_on, 3, nothrow_new), ".xx");
    EXPECT_EQ(outcomes(2, Mode::only_that_one, 3, aligned_nothrow_new), ".x.");
}

TEST(FailingAllocator, CountsEachAllocationOnceAndOnlyWhileArmed) {
    {
        const FailingAllocations failing(1000, Mode::only_that_one);
        EXPECT_EQ(FailingAllocations::count(), 0u);
        for (int i = 0; i < 4; ++i) plain_new();
        EXPECT_EQ(FailingAllocations::count(), 4u);  // new's own malloc is not counted again
        EXPECT_FALSE(FailingAllocations::failed());
    }
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(plain_new());
    EXPECT_EQ(FailingAllocations::count(), 4u);
}

TEST(FailingAllocator, LeavesOtherThreadsAlone) {
    // The thread is made before the scope: making it allocates on this thread.
    std::atomic<bool> go = false;
    bool other = false;
    std::thread thread([&] {
        while (!go) std::this_thread::yield();
        other = plain_new();
    });
    {
        const FailingAllocations failing(1, Mode::from_then_on);
        go = true;
        thread.join();
        EXPECT_FALSE(plain_new());
    }
    EXPECT_TRUE(other);
}

TEST(FailingAllocator, FailsQtContainersWhichThrowBadAlloc) {
    if (!FailingAllocations::covers_malloc()) GTEST_SKIP() << "malloc belongs to the sanitizer";
    EXPECT_EQ(outcomes(2, Mode::only_that_one, 3, qt_string), ".x.");
    // Growing a string reallocates it; the third allocation is the growth.
    const FailingAllocations failing(3, Mode::only_that_one);
    QString text(10, u'a');
    const QString more(5000, u'b');
    EXPECT_THROW(text.append(more), std::bad_alloc);
    EXPECT_EQ(text, QString(10, u'a'));
}
