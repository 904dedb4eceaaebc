// SPDX-License-Identifier: MIT
#include "platform/application.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "platform/focus_style.h"
#include "platform/messages.h"
#include "platform/start_guard.h"

namespace {

constexpr const char* no_display = "cannot open a display; start it on a graphical desktop";

// Memory running out is an error like any other, told in words a user can act on.
constexpr const char* out_of_memory =
    "Not enough memory to finish this. Close other programs, "
    "then try again.";

const char* program_name() {
    return program_invocation_short_name;
}

// Messages the toolkit gives while it starts, held back until it has started: where it cannot
// start, the user gets one clear line instead of its diagnostics.
std::vector<QString>& held_messages() {
    static std::vector<QString> held;
    return held;
}
bool holding_messages = false;
QtMessageHandler toolkit_handler = nullptr;

// Why the toolkit could not start, from what it said meanwhile: no display to reach, or a
// platform plug-in (the toolkit's link to the display system) that is missing or failed.
std::string start_failure() {
    if (memory_short()) return {};
    const QString missing = QStringLiteral("Could not find the Qt platform plugin \"");
    const QString failed = QStringLiteral("Could not load the Qt platform plugin \"");
    std::string cause = no_display;
    for (const QString& message : held_messages()) {
        if (message.contains(QLatin1String("could not connect to display"))) return no_display;
        for (const QString* kind : {&missing, &failed}) {
            if (!message.startsWith(*kind)) continue;
            const QString name = message.mid(kind->size()).section(u'"', 0, 0);
            cause = "cannot load the platform plug-in \"" + name.toStdString() +
                    "\": " + (kind == &missing ? "it is not installed" : "it could not start");
        }
    }
    return cause;
}

// An empty cause: not enough memory.
[[noreturn]] void end_start(const std::string& cause) {
    if (cause.empty())
        say_no_memory_to_start();
    else
        std::fprintf(stderr, "%s: %s\n", program_name(), cause.c_str());
    std::_Exit(1);
}

// While the program starts: what the toolkit says is held back until it has started, and what
// it cannot get past ends the start. A thread of its own that does not start leaves work that
// it waits for undone: the window would show and never answer.
void on_start_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool no_thread =
        message.startsWith(QLatin1String("QThread::start: Thread creation error"));
    // The link to the display that could not allocate: the platform plug-in ends the program
    // itself once it has said so.
    const bool display_link_out_of_memory =
        message.startsWith(QLatin1String("The X11 connection broke")) &&
        message.contains(QLatin1String("Out of memory"));
    if (display_link_out_of_memory) end_start({});
    if (type == QtFatalMsg || no_thread) {
        std::string cause;
        try {
            cause = no_thread ? (memory_short() ? "" : "cannot start: " + message.toStdString())
                              : start_failure();
        } catch (...) {
        }
        end_start(cause);
    }
    if (!holding_messages) {
        toolkit_handler(type, context, message);
        return;
    }
    try {
        held_messages().push_back(message);
    } catch (...) {
        // Memory ran out while the toolkit starts; what it says next tells how that ends.
    }
}

bool unset(const char* name) {
    const char* value = std::getenv(name);
    return !value || !*value;
}

// A desktop session names its runtime directory and its session bus. Where it names no bus,
// the bus library would start one of its own that outlives the program, though no assistive
// technology can listen on a bus that was not there before: the toolkit gets none. Where it
// names no runtime directory, the toolkit would make a stand-in in the temporary directory, and
// say so, only to look there for a sandbox's mark: while it starts, the temporary directory is
// one in which nothing can be made, and what the toolkit says of that is dropped.
class StartEnvironment {
public:
    StartEnvironment() : runtime_unset_(unset("XDG_RUNTIME_DIR")) {
        if (unset("DBUS_SESSION_BUS_ADDRESS") && !user_bus()) {
            setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        }
        if (runtime_unset_) {
            if (const char* temporary = std::getenv("TMPDIR")) temporary_ = temporary;
            setenv("TMPDIR", nowhere, 1);
        }
    }

    ~StartEnvironment() {
        if (!runtime_unset_) return;
        if (temporary_)
            setenv("TMPDIR", temporary_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    StartEnvironment(const StartEnvironment&) = delete;
    StartEnvironment& operator=(const StartEnvironment&) = delete;

    bool Dropped(const QString& message) const {
        return runtime_unset_ && message.startsWith(QLatin1String("QStandardPaths:")) &&
               message.contains(QLatin1String(nowhere));
    }

private:
    static constexpr const char* nowhere = "/dev/null";

    // The bus of a user session, which the bus library finds in the runtime directory.
    bool user_bus() const {
        if (runtime_unset_) return false;
        struct stat bus {};
        const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus";
        return stat(path.c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode);
    }

    bool runtime_unset_;
    std::optional<std::string> temporary_;
};

bool display_named() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// The toolkit gets the program's name and nothing else of the command line.
int toolkit_argc = 1;
char* toolkit_argv[] = {program_invocation_name, nullptr};

// Texts of many MiB are made and dropped at every command. Freed memory stays with the process
// for the next one: the kernel's zeroing of fresh pages costs more than the work on them.
//
// The toolkit starts about ten threads that wait on the display, the bus and a pool. Each would
// reserve a stack of 8 MiB (the stack limit) and an allocator arena of 64 MiB, 700 MiB of address
// space that a start under a limit on it cannot get: one arena for all, as the threads allocate
// little, and stacks of 1 MiB, as other systems give threads and the toolkit runs on.
void settle_memory() {
    constexpr int kept = 256 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kept);
    mallopt(M_TRIM_THRESHOLD, kept);
    mallopt(M_ARENA_MAX, 1);
    constexpr std::size_t thread_stack = 1024 * 1024;
    pthread_attr_t threads;
    if (pthread_getattr_default_np(&threads) != 0) return;
    if (pthread_attr_setstacksize(&threads, thread_stack) == 0)
        pthread_setattr_default_np(&threads);
    pthread_attr_destroy(&threads);
}

// Reading the system's font configuration takes milliseconds, and no text is drawn before it is
// done: it runs while the toolkit connects to the display. Without a thread, the first text
// reads it instead.
std::jthread read_font_configuration() {
    try {
        return std::jthread([] { FcInit(); });
    } catch (const std::system_error&) {
        return {};
    }
}

// The toolkit, with one guard around the delivery of every event: what escapes a handler of a
// control, or the toolkit's own work for an event (memory running out within it, say), is
// reported like an error of a click handler, and the event loop goes on.
class Toolkit final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        return Guarded(false, [&] { return QApplication::notify(receiver, event); });
    }
};

}  // namespace

// Every guarded handler's error reaches this object, the controls below knowing nothing of it.
TApplication::TApplication() {
    SetErrorReporter([]() noexcept { Application->ReportCurrentError(); });
}
TApplication::~TApplication() = default;

void TApplication::Dispose() {
    forms_.clear();
    toolkit_.reset();
}

void TApplication::Initialize() {
    if (toolkit_) return;
    if (!display_named()) throw Exception(no_display);

    StartGuard::Arm();
    settle_memory();
    toolkit_handler = qInstallMessageHandler(on_start_message);
    holding_messages = true;
    {
        const StartEnvironment environment;
        std::jthread fonts = read_font_configuration();
        toolkit_ = std::make_unique<Toolkit>(toolkit_argc, toolkit_argv);
        if (fonts.joinable()) fonts.join();
        std::erase_if(held_messages(), [&](const QString& m) { return environment.Dropped(m); });
    }
    holding_messages = false;
    for (const QString& message : held_messages()) qWarning().noquote() << message;
    held_messages().clear();

    QApplication::setStyle(new FocusStyle);

    // The program's icon, where it compiled one in under the usual name.
    const QString icon = QStringLiteral(":/MAINICON");
    if (QFile::exists(icon)) QApplication::setWindowIcon(QIcon(QPixmap(icon)));
}

void TApplication::RequireToolkit() const {
    if (!toolkit_) throw Exception("The application has not been initialised");
}

void TApplication::Adopt(std::unique_ptr<QWidget> form) {
    forms_.push_back(std::move(form));
    if (forms_.size() == 1) set_main_window(forms_.front().get());
}

void TApplication::Run() {
    QWidget* main = MainForm();
    if (!main) return;
    // The start ends with the window's first paint, once its fonts are loaded and drawn.
    main->installEventFilter(this);
    main->show();
    QApplication::exec();
    Dispose();
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched == MainForm()) {
        watched->removeEventFilter(this);
        // Once this paint has reached the screen.
        QMetaObject::invokeMethod(this, &TApplication::EndStart, Qt::QueuedConnection);
    }
    return false;
}

void TApplication::EndStart() {
    StartGuard::Disarm();
    qInstallMessageHandler(toolkit_handler);
}

void TApplication::ShowException(const Exception& error) noexcept {
    if (toolkit_) {
        try {
            ShowErrorMessage(error.Message);
            return;
        } catch (...) {
            // No box could be made, for want of memory most likely: the line below needs none.
        }
    }
    std::fprintf(stderr, "%s: %s\n", program_name(), error.Message.c_str());
}

void TApplication::ShowOutOfMemory() noexcept {
    if (StartGuard::Armed()) {
        say_no_memory_to_start();
        return;
    }
    try {
        ShowException(Exception(out_of_memory));
    } catch (...) {
        std::fprintf(stderr, "%s: %s\n", program_name(), out_of_memory);
    }
}

void TApplication::CallHandler(const std::function<void()>& handler) noexcept {
    Guarded(handler);
}

void TApplication::ReportCurrentError() noexcept {
    try {
        try {
            throw;
        } catch (const Exception& error) {
            ShowException(error);
        } catch (const std::bad_alloc&) {
            ShowException(Exception(out_of_memory));
        } catch (const std::exception& error) {
            ShowException(Exception(error.what()));
        } catch (...) {
            ShowException(Exception(""));
        }
    } catch (...) {
        // Even the report failed, for want of memory most likely: one line that needs none, and
        // the loop goes on.
        std::fprintf(stderr, "%s: %s\n", program_name(), out_of_memory);
    }
}

TApplication* const Application = new TApplication;
