// SPDX-License-Identifier: MIT
#include "platform/start_guard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// A window with its fonts loaded needs about this much beyond what is mapped when the toolkit
// starts; a start that fails with less than this to spare failed for want of memory.
constexpr std::size_t start_needs = 64 * 1024 * 1024;

constexpr std::array signals{SIGSEGV, SIGBUS, SIGABRT};
std::array<struct sigaction, signals.size()> previous{};
volatile std::sig_atomic_t armed = 0;

void on_crash(int) {
    // The signals go back to whoever had them: returning re-runs the faulting instruction, and
    // abort raises again, so a fault with memory to spare still ends as one.
    StartGuard::Disarm();
    if (memory_short()) {
        say_no_memory_to_start();
        _exit(1);
    }
}

}  // namespace

bool memory_short() noexcept {
    const int saved = errno;
    // Mapped with write access, so that a commit limit counts as well as an address-space one.
    void* room =
        mmap(nullptr, start_needs, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const bool short_of_memory = room == MAP_FAILED;
    if (!short_of_memory) munmap(room, start_needs);
    errno = saved;
    return short_of_memory;
}

void say_no_memory_to_start() noexcept {
    constexpr const char what[] = ": not enough memory to start\n";
    const char* name = program_invocation_short_name;
    // write(2) alone: it allocates nothing and may run in a signal handler.
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, name, std::strlen(name));
    ignored = write(STDERR_FILENO, what, sizeof what - 1);
}

void StartGuard::Arm() noexcept {
    if (armed) return;
    struct sigaction action {};
    action.sa_handler = on_crash;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < signals.size(); ++i) sigaction(signals[i], &action, &previous[i]);
    armed = 1;
}

void StartGuard::Disarm() noexcept {
    if (!armed) return;
    for (std::size_t i = 0; i < signals.size(); ++i) sigaction(signals[i], &previous[i], nullptr);
    armed = 0;
}

bool StartGuard::Armed() noexcept {
    return armed != 0;
}
