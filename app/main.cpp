// SPDX-License-Identifier: MIT
#include "platform/application.h"
#include "window/Velantrix_unit.h"

int main() {
    try {
        Application->Initialize();
        Application->CreateForm(f);
        Application->Run();
    } catch (const Exception& error) {
        Application->ShowException(error);
        return 1;
    } catch (...) {
        // Nothing of a foreign error is shown: an error box with an empty message.
        try {
            throw Exception("");
        } catch (const Exception& error) {
            Application->ShowException(error);
        }
        return 1;
    }
    return 0;
}
