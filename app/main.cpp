// SPDX-License-Identifier: MIT
#include <cstdlib>
#include <new>

#include "platform/application.h"
#include "window/Velantrix_unit.h"

namespace {

// Nothing of a thrown value of a foreign type is fit to show: the user gets an error box with an
// empty message. Raised and caught rather than passed straight on, so that the report is only
// ever handed an error that was caught.
void report_foreign_error() {
    try {
        throw Exception("");
    } catch (const Exception& error) {
        Application->ShowException(error);
    }
}

}  // namespace

int main() {
    try {
        Application->Initialize();
        Application->CreateForm(f);
        Application->Run();
    } catch (const Exception& error) {
        Application->ShowException(error);
        // After an error the status says so: a failure reported as success would mislead
        // whatever started the program.
        return EXIT_FAILURE;
    } catch (const std::bad_alloc&) {
        // Told in words a user can act on, not as an empty box.
        Application->ShowOutOfMemory();
        return EXIT_FAILURE;
    } catch (...) {
        report_foreign_error();
        return EXIT_FAILURE;
    }
    return 0;
}
