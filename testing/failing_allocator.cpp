#include "testing/failing_allocator.h"

#include <cstdlib>
#include <new>

namespace {

// Plain variables only: they are read from inside malloc, before and after any constructor.
thread_local bool armed = false;
thread_local bool in_allocator = false;
thread_local bool has_failed = false;
thread_local std::size_t counted = 0;
thread_local std::size_t fail_at = 0;
thread_local FailingAllocations::Mode mode = FailingAllocations::Mode::from_then_on;

// Counts one allocation and says whether it is to fail.
bool fails() {
    if (!armed || in_allocator) return false;
    ++counted;
    const bool fail =
        mode == FailingAllocations::Mode::from_then_on ? counted >= fail_at : counted == fail_at;
    has_failed = has_failed || fail;
    return fail;
}

void* allocate(std::size_t size, std::size_t alignment) noexcept {
    if (fails()) return nullptr;
    if (size == 0) size = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* allocate_or_throw(std::size_t size, std::size_t alignment) {
    void* memory = allocate(size, alignment);
    if (!memory) throw std::bad_alloc();
    return memory;
}

}  // namespace

FailingAllocations::FailingAllocations(std::size_t nth, Mode how) {
    counted = 0;
    has_failed = false;
    fail_at = nth;
    mode = how;
    armed = true;
}

FailingAllocations::~FailingAllocations() {
    armed = false;
}

std::size_t FailingAllocations::count() {
    return counted;
}

bool FailingAllocations::failed() {
    return has_failed;
}

// AddressSanitizer brings its own malloc and checks every free against it, so a malloc of ours
// beside it would hand it blocks it never made; there operator new alone is failed, and
// LeakSanitizer still sees every block.
#if defined(__SANITIZE_ADDRESS__)
bool FailingAllocations::covers_malloc() {
    return false;
}
#else
bool FailingAllocations::covers_malloc() {
    return true;
}

// glibc's own entry points, which its malloc, calloc and realloc are names of. free stays
// glibc's: every block still comes from its heap.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);

void* malloc(std::size_t size) {
    if (fails()) return nullptr;
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    if (fails()) return nullptr;
    return __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size) {
    // Freeing (size 0) always works; a failed realloc leaves the block as it was.
    if (size != 0 && fails()) return nullptr;
    return __libc_realloc(memory, size);
}
}
#endif

// operator new counts once: the malloc it calls is not counted again.
namespace {
struct Inside {
    bool was = in_allocator;
    Inside() { in_allocator = true; }
    ~Inside() { in_allocator = was; }
};

void* counted_new(std::size_t size, std::size_t alignment) {
    const bool fail = fails();
    const Inside inside;
    if (fail) throw std::bad_alloc();
    return allocate_or_throw(size, alignment);
}

void* counted_new(std::size_t size, std::size_t alignment, const std::nothrow_t&) noexcept {
    const bool fail = fails();
    const Inside inside;
    return fail ? nullptr : allocate(size, alignment);
}
}  // namespace

constexpr std::size_t plain = alignof(std::max_align_t);

void* operator new(std::size_t size) {
    return counted_new(size, plain);
}
void* operator new[](std::size_t size) {
    return counted_new(size, plain);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return counted_new(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return counted_new(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
    return counted_new(size, plain, tag);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return counted_new(size, plain, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment,
                   const std::nothrow_t& tag) noexcept {
    return counted_new(size, static_cast<std::size_t>(alignment), tag);
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t& tag) noexcept {
    return counted_new(size, static_cast<std::size_t>(alignment), tag);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
