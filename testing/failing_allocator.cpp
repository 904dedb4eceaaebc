// SPDX-License-Identifier: MIT
#include "testing/failing_allocator.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

// The allocator's own code, in a section of its own, so that a walk up the stack can step over it.
#define ALLOCATOR_CODE __attribute__((section("failing_allocator_code")))
extern "C" const char __start_failing_allocator_code[];
extern "C" const char __stop_failing_allocator_code[];

namespace {

// Plain variables only: they are read from inside malloc, before and after any constructor.
thread_local bool armed = false;
thread_local bool in_allocator = false;
thread_local bool has_failed = false;
thread_local std::size_t counted = 0;
thread_local std::size_t fail_at = 0;
thread_local FailingAllocations::Mode mode = FailingAllocations::Mode::from_then_on;

// Where the code of each loaded object lies, and whose it is. Only allocations that the test
// program's own code asks for, directly or through the standard libraries and Qt's strings and
// containers, are counted and failed. The rest of the toolkit (signal connections, text layout)
// turns a failed allocation into a crash or a broken state of its own: not ours to mend.
enum class Owner { ours, passes_on, qt_core, toolkit };
struct Code {
    std::uintptr_t from, to;
    Owner owner;
};
Code code[256];
int code_parts = 0;

Owner owner_of(std::string_view path) {
    if (path.empty()) return Owner::ours;  // the program itself
    if (path.find("libQt6Core.so") != std::string_view::npos) return Owner::qt_core;
    // The sanitizers' runtime stands between the program and malloc, and walks the stack.
    for (std::string_view passes :
         {"libstdc++.so", "libc.so", "libgcc_s.so", "libm.so", "libasan.so", "libubsan.so"}) {
        if (path.find(passes) != std::string_view::npos) return Owner::passes_on;
    }
    return Owner::toolkit;
}

int note_object(dl_phdr_info* info, std::size_t, void*) {
    const Owner owner = owner_of(info->dlpi_name ? info->dlpi_name : "");
    for (int i = 0; i < info->dlpi_phnum && code_parts < 256; ++i) {
        const ElfW(Phdr)& part = info->dlpi_phdr[i];
        if (part.p_type != PT_LOAD || !(part.p_flags & PF_X)) continue;
        const std::uintptr_t start = info->dlpi_addr + part.p_vaddr;
        code[code_parts++] = {start, start + part.p_memsz, owner};
    }
    return 0;
}

ALLOCATOR_CODE Owner owner_at(std::uintptr_t address) {
    for (int i = 0; i < code_parts; ++i) {
        if (address >= code[i].from && address < code[i].to) return code[i].owner;
    }
    return Owner::toolkit;
}

// Qt's strings and containers turn a failed allocation into std::bad_alloc and keep their state.
// Their helpers have no public name; a nameless frame is passed over, and the first named one
// above it decides.
ALLOCATOR_CODE bool container_code(std::uintptr_t address) {
    Dl_info where;
    if (!dladdr(reinterpret_cast<void*>(address), &where)) return false;
    if (!where.dli_sname) return true;
    const std::string_view name = where.dli_sname;
    if (name.find("QArrayData") != std::string_view::npos) return true;  // and its array ops
    for (std::string_view container :
         {"_ZN7QString", "_ZNK7QString", "_ZN10QByteArray", "_ZNK10QByteArray", "_ZN5QList"}) {
        if (name.starts_with(container)) return true;
    }
    return false;
}

ALLOCATOR_CODE bool asked_by_our_code() {
    void* frames[64];
    const int depth = backtrace(frames, 64);
    const auto own_from = reinterpret_cast<std::uintptr_t>(__start_failing_allocator_code);
    const auto own_to = reinterpret_cast<std::uintptr_t>(__stop_failing_allocator_code);
    for (int i = 0; i < depth; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        if (address >= own_from && address < own_to) continue;
        Owner owner = owner_at(address);
        if (owner == Owner::qt_core)
            owner = container_code(address) ? Owner::passes_on : Owner::toolkit;
        if (owner != Owner::passes_on) return owner == Owner::ours;
    }
    return false;
}

// Counts one allocation and says whether it is to fail.
ALLOCATOR_CODE bool fails() {
    if (!armed || in_allocator) return false;
    in_allocator = true;  // the walk up the stack may itself allocate
    const bool ours = asked_by_our_code();
    in_allocator = false;
    if (!ours) return false;
    ++counted;
    const bool fail =
        mode == FailingAllocations::Mode::from_then_on ? counted >= fail_at : counted == fail_at;
    has_failed = has_failed || fail;
    return fail;
}

// The operator new that is not failed calls malloc, which must not count it again.
struct Inside {
    bool was = in_allocator;
    ALLOCATOR_CODE Inside() { in_allocator = true; }
    ALLOCATOR_CODE ~Inside() { in_allocator = was; }
};

ALLOCATOR_CODE void* allocate(std::size_t size, std::size_t alignment) noexcept {
    const Inside inside;
    if (size == 0) size = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

ALLOCATOR_CODE void* counted_new(std::size_t size, std::size_t alignment) {
    void* memory = fails() ? nullptr : allocate(size, alignment);
    if (!memory) throw std::bad_alloc();
    return memory;
}

ALLOCATOR_CODE void* counted_new(std::size_t size, std::size_t alignment,
                                 const std::nothrow_t&) noexcept {
    return fails() ? nullptr : allocate(size, alignment);
}

}  // namespace

FailingAllocations::FailingAllocations(std::size_t nth, Mode how) {
    code_parts = 0;
    dl_iterate_phdr(note_object, nullptr);  // objects loaded since the last scope too
    void* frame[1];
    backtrace(frame, 1);  // the first walk loads the unwinder: not inside an allocation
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

ALLOCATOR_CODE void* malloc(std::size_t size) {
    return fails() ? nullptr : __libc_malloc(size);
}

ALLOCATOR_CODE void* calloc(std::size_t count, std::size_t size) {
    return fails() ? nullptr : __libc_calloc(count, size);
}

// Freeing (size 0) always works; a failed realloc leaves the block as it was.
ALLOCATOR_CODE void* realloc(void* memory, std::size_t size) {
    return size != 0 && fails() ? nullptr : __libc_realloc(memory, size);
}
}
#endif

constexpr std::size_t plain = alignof(std::max_align_t);

ALLOCATOR_CODE void* operator new(std::size_t size) {
    return counted_new(size, plain);
}
ALLOCATOR_CODE void* operator new[](std::size_t size) {
    return counted_new(size, plain);
}
ALLOCATOR_CODE void* operator new(std::size_t size, std::align_val_t alignment) {
    return counted_new(size, static_cast<std::size_t>(alignment));
}
ALLOCATOR_CODE void* operator new[](std::size_t size, std::align_val_t alignment) {
    return counted_new(size, static_cast<std::size_t>(alignment));
}
ALLOCATOR_CODE void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
    return counted_new(size, plain, tag);
}
ALLOCATOR_CODE void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return counted_new(size, plain, tag);
}
ALLOCATOR_CODE void* operator new(std::size_t size, std::align_val_t alignment,
                                  const std::nothrow_t& tag) noexcept {
    return counted_new(size, static_cast<std::size_t>(alignment), tag);
}
ALLOCATOR_CODE void* operator new[](std::size_t size, std::align_val_t alignment,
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
