// SPDX-License-Identifier: MIT
// An allocator for tests that can be told to fail: it stands in for every form of the global
// operator new and delete and, outside AddressSanitizer, for malloc, calloc and realloc, which Qt's
// containers use. A failed operator new throws std::bad_alloc (a nothrow one returns null); a
// failed malloc of a Qt container returns null, which Qt turns into std::bad_alloc, as it does
// when memory runs out. Link the test program with failing_allocator. Counted and failed are only
// the allocations of the thread that armed it which the program's own code asks for, directly
// or through the standard library and Qt's strings and containers.
#pragma once

#include <cstddef>

class FailingAllocations {
public:
    enum class Mode {
        from_then_on,  // the nth allocation fails, and every one after it
        only_that_one  // the nth fails, the ones after it succeed: memory back at once
    };

    // From now on, the nth allocation (counted from 1) on this thread fails.
    FailingAllocations(std::size_t nth, Mode mode);
    // Stops failing; the count stays readable.
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // Allocations asked for on this thread since the scope began, failed ones included.
    static std::size_t count();
    // Whether an allocation has failed in this scope.
    static bool failed();
    // Whether Qt containers' malloc is failed too; not under AddressSanitizer, which owns malloc.
    static bool covers_malloc();
};
