#include <cstdlib>

#include "platform/application.h"
#include "window/Velantrix_unit.h"

namespace {

// Nothing of a thrown value of a foreign type is fit to show: it is replaced by an error with an
// empty message, raised and caught like any of ours, and the user sees an empty error box.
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
    } catch (...) {
        report_foreign_error();
        return EXIT_FAILURE;
    }
    return 0;
}
