// SPDX-License-Identifier: MIT
#pragma once

// What becomes of a start that memory cannot carry. The toolkit and the font library do not
// survive an allocation that fails: some of their paths dereference the null pointer, others
// end in an abort. While StartGuard is armed, such a crash with memory short ends the program
// with one line instead; a crash with memory to spare is a fault and stays one.

// True when less memory than a start still needs can be had now.
bool memory_short() noexcept;

// Says on standard error that there is not enough memory to start, in a way that needs none.
void say_no_memory_to_start() noexcept;

class StartGuard {
public:
    // Takes over SIGSEGV, SIGBUS and SIGABRT until Disarm.
    static void Arm() noexcept;
    // Gives the signals back as they were.
    static void Disarm() noexcept;
    static bool Armed() noexcept;
};
