// SPDX-License-Identifier: MIT
#pragma once

// The guard of a control's own event handlers: does the handler's work so that nothing it throws
// reaches the toolkit's frames. What escapes goes to the reporter the application sets, from
// inside the catch block, and the handler returns `otherwise`. Controls that keep to this header
// need nothing of the application above them.
using ErrorReporter = void (*)() noexcept;

// The reporter for every guard from now on; it may rethrow the error being handled to learn it.
void SetErrorReporter(ErrorReporter reporter) noexcept;

// Hands the error being handled to the reporter; called only inside a catch block.
void ReportEscapedError() noexcept;

template <class Work>
void Guarded(Work&& work) noexcept {
    try {
        work();
    } catch (...) {
        ReportEscapedError();
    }
}

template <class Result, class Work>
Result Guarded(Result otherwise, Work&& work) noexcept {
    try {
        return work();
    } catch (...) {
        ReportEscapedError();
        return otherwise;
    }
}
