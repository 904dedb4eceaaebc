// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "platform/form.h"
#include "ui_Velantrix_unit.h"

// The main window. Its twelve controls are the fields of the form description "TF", which
// stores each in the field of its name; the four handlers are the ones its OnClick entries name.
class Tf : public TForm, public Ui::TF {
    Q_OBJECT
public:
    explicit Tf(TComponent* Owner);

    void btn_cifraClick(TObject* Sender);
    void btn_decifraClick(TObject* Sender);
    void btn_helpClick(TObject* Sender);
    void btn_aboutClick(TObject* Sender);
};

// The one main window, set when the application creates it.
extern Tf* f;

// The key text the key field starts with, and gets back after a key that does not convert.
inline constexpr std::string_view default_key_text = "7";

inline constexpr std::string_view invalid_key_message = "Invalid Key";
inline constexpr std::string_view not_an_integer_message = "Key is not a valid integer!";

extern const std::string_view help_text;
extern const std::string_view about_text;

void do_encrypt();
void do_decode();
void do_help();
void do_about();
