// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "platform/exception.h"
#include "platform/guard.h"

class QApplication;
class QWidget;

// The application object: prepares the toolkit, owns the forms, runs the event loop and reports
// the errors that escape an event handler.
//
// Its life: made before main runs, and never destroyed. Initialize makes the toolkit; Run ends
// by destroying the forms and then the toolkit. A main that ends any other way (an error before
// or during Run) leaves both to the end of the process, since the toolkit's own statics may be
// gone before any destructor of ours would run.
class TApplication : public QObject {
    Q_OBJECT
public:
    TApplication();

    // Prepares the toolkit, handing it no command-line argument. Without a display it raises
    // an Exception that says so.
    void Initialize();

    // Makes a form, stores it in reference and keeps it until the end of the program. The first
    // form made is the main form, whose closing ends Run.
    template <class T>
    void CreateForm(T*& reference) {
        RequireToolkit();
        auto form = std::make_unique<T>(this);
        reference = form.get();
        Adopt(std::move(form));
    }

    // Shows the main form and delivers events until it is closed.
    void Run();

    // Shows the error's message in a modal error box; on standard error where no box can show.
    void ShowException(const Exception& error) noexcept;

    // Tells that memory ran out: while the program starts, in one line on standard error, as a
    // box would need memory too; once its window has shown, in the error box.
    void ShowOutOfMemory() noexcept;

    // Runs an event handler. Errors never unwind through the toolkit: whatever escapes the
    // handler is reported here, and the event loop goes on.
    void CallHandler(const std::function<void()>& handler) noexcept;

    // Reports the error being handled, as CallHandler does; called only inside a catch block.
    void ReportCurrentError() noexcept;

    QWidget* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ~TApplication() override;  // never called: see above

    void RequireToolkit() const;
    void EndStart();
    void Dispose();
    void Adopt(std::unique_ptr<QWidget> form);

    std::unique_ptr<QApplication> toolkit_;
    std::vector<std::unique_ptr<QWidget>> forms_;
};

// The one application object, there before the program's main runs and never destroyed.
extern TApplication* const Application;
