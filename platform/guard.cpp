// SPDX-License-Identifier: MIT
#include "platform/guard.h"

#include <atomic>
#include <cstdio>

namespace {

// Until a reporter is set, what escapes is told on standard error, and the handler goes on.
void tell_on_standard_error() noexcept {
    std::fputs("an error escaped an event handler\n", stderr);
}

std::atomic<ErrorReporter> reporter{tell_on_standard_error};

}  // namespace

void SetErrorReporter(ErrorReporter to) noexcept {
    reporter.store(to != nullptr ? to : tell_on_standard_error);
}

void ReportEscapedError() noexcept {
    reporter.load()();
}
