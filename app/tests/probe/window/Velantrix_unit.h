// SPDX-License-Identifier: MIT
#pragma once

// Stands in for the main window unit so that the program's real main can be run down each of
// its paths. Which path is chosen by VELANTRIX_PROBE:
//   create_fails   the form's constructor raises an Exception
//   foreign        the form's constructor throws an int
//   handlers_fail  two clicks whose handlers raise an Exception and an int, then a close
//   close          the window closes as soon as the loop runs
// Every message box that opens is written to standard output as "box: <text>" and closed.

#include "platform/form.h"

class Tf : public TForm {
    Q_OBJECT
public:
    explicit Tf(TComponent* Owner);
};

extern Tf* f;
