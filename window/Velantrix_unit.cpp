#include "window/Velantrix_unit.h"

#include <cstdint>
#include <string>

#include "cipher/shift_cipher.h"
#include "platform/exception.h"
#include "platform/messages.h"
#include "platform/str_to_int.h"

Tf* f = nullptr;

const std::string_view help_text =
    "To encript, put some text in the first field,\n"
    "enter the key number (integer value between\n"
    "2 and 1024) and press the ENCRYPT button. Then\n"
    "check if the result if correct by performing\n"
    "a decode.\n"
    "\n"
    "To decode, put some text in the second field,\n"
    "then enter the key number and press the DECODE\n"
    "button.";

const std::string_view about_text =
    "Velantrix\n"
    "by Ulkamo\n"
    " " VELANTRIX_AUTHOR_WEB_ADDRESS " \n";

Tf::Tf(TComponent* Owner) : TForm(Owner) {
    setupUi(this);
    // A table, not connect calls: the form description names each button's handler (its OnClick
    // entry), so the wiring stays in the description, and a name it gives that no method here
    // answers to stops the program at start instead of leaving a dead button.
    Loaded<Tf>({
        {"btn_cifraClick", &Tf::btn_cifraClick},
        {"btn_decifraClick", &Tf::btn_decifraClick},
        {"btn_helpClick", &Tf::btn_helpClick},
        {"btn_aboutClick", &Tf::btn_aboutClick},
    });
}

void Tf::btn_cifraClick(TObject* /*Sender*/) {
    do_encrypt();
}

void Tf::btn_decifraClick(TObject* /*Sender*/) {
    do_decode();
}

void Tf::btn_helpClick(TObject* /*Sender*/) {
    do_help();
}

void Tf::btn_aboutClick(TObject* /*Sender*/) {
    do_about();
}

void do_encrypt() {
    const std::string text = f->input->GetText();
    std::int32_t key = 0;
    try {
        key = StrToInt(f->key1->GetText());
    } catch (const Exception&) {
        f->key1->SetText(default_key_text);
        throw Exception(std::string(not_an_integer_message));
    }
    if (!is_valid_key(key)) {
        ShowMessage(invalid_key_message);
        return;
    }
    f->output->SetText(encrypt_text(text, key));
}

void do_decode() {
    const std::string text = f->output->GetText();
    const std::int32_t key = StrToInt(f->key1->GetText());
    if (!is_valid_key(key)) {
        ShowMessage(invalid_key_message);
        return;
    }
    f->input->SetText(decode_text(text, key));
}

void do_help() {
    ShowMessage(help_text);
}

void do_about() {
    ShowMessage(about_text);
}
