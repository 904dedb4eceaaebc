// SPDX-License-Identifier: MIT
// Preloaded into a program: once the first paint of a window is done, writes the time of the
// monotonic clock in nanoseconds to standard output and ends the program.
#include <dlfcn.h>
#include <unistd.h>

#include <QBackingStore>
#include <cstdio>
#include <ctime>

void QBackingStore::endPaint() {
    using Real = void (*)(QBackingStore*);
    static const auto real =
        reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_ZN13QBackingStore8endPaintEv"));
    real(this);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    const int length =
        std::snprintf(line, sizeof line, "painted %lld\n",
                      static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    if (length > 0 && write(STDOUT_FILENO, line, static_cast<std::size_t>(length)) < 0) _exit(2);
    _exit(0);
}
