#pragma once

#include <QString>
#include <QWidget>
#include <initializer_list>
#include <map>
#include <utility>

#include "platform/controls.h"

// The base of every form. The derived class reads its form description (a Designer form whose
// root is a TForm) and then calls Loaded with its handlers, which the description's OnClick
// entries name. The description also sets these properties of the window itself:
//   ClientWidth, ClientHeight  size of the client area in pixels
//   BorderWidth                band around the client area, painted in the window's Color
//   Color                      the window's colour
//   BorderStyle                "bsSingle": a fixed frame the user cannot resize
//   BorderIcons                any of "biSystemMenu", "biMinimize", "biMaximize"
//   Position                   "poDesktopCenter": opens centred on the desktop
//   FontHeight                 negative: character height in pixels; also on any control
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(TComponent* Owner);

    // Presses the button whose access letter this is; false where there is none. The form
    // answers to a button's access letter with Alt from anywhere, and alone while a button has
    // the focus.
    bool PressAccessLetter(QChar letter);

protected:
    template <class Form>
    using PublishedMethod = std::pair<const char*, void (Form::*)(TObject*)>;

    template <class Form>
    void Loaded(std::initializer_list<PublishedMethod<Form>> methods) {
        std::map<QString, TNotifyEvent> handlers;
        Form* self = static_cast<Form*>(this);
        for (const auto& [name, method] : methods)
            handlers[QString::fromLatin1(name)] = [self, method](TObject* sender) {
                (self->*method)(sender);
            };
        Bind(handlers);
    }

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Centres the window where its description says so, and focuses its first control.
    void showEvent(QShowEvent* event) override;

private:
    void Bind(const std::map<QString, TNotifyEvent>& handlers);
    void ApplyWindowSettings();
    void FocusChanged(QWidget* now);
    // Where a window of this size stands centred on the desktop.
    QRect centred(QSize size) const;

    bool opened_ = false;
    TButton* default_button_ = nullptr;
    QList<TButton*> buttons_;  // found once: the tree may be mid-destruction when focus moves
};
