// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

// Texts of bytes in the Windows-1252 code page, and the characters that show them. Every byte
// shows as a visible character: CR LF is a line break, and each other control byte, DEL, the
// soft hyphen and the five bytes the code page leaves undefined show as stand-ins that read
// back as the same byte.

// How a text of bytes breaks its lines on screen.
enum class LineBreaks {
    crlf,  // only the pair CR LF; lone CR and LF show as stand-ins, so every byte reads back
    lf,    // LF, and CR LF too: for a text that is only shown, as in a message box
};

// The characters that show a byte string, each line break as shown_break.
QString bytes_to_display(std::string_view bytes, LineBreaks breaks = LineBreaks::crlf,
                         char16_t shown_break = u'\n');

// The bytes that a shown, typed or pasted text stands for: a line break (CR LF, LF, a lone CR,
// or a line or paragraph separator) becomes CR LF, and a character the code page cannot hold
// becomes "?".
std::string display_to_bytes(QStringView text);

// The same, appended to bytes: a long text can be read piece by piece.
void append_display_bytes(std::string& bytes, QStringView text);

// What a typed, pasted or dropped text shows once it has entered a text control: composed
// (Unicode NFC), then the characters of the bytes it stands for, each line break as
// shown_break.
QString normalise_entry(QStringView text, char16_t shown_break = u'\n');

// Whether a text must be composed before write_entry: whether it has a character that may
// compose with another.
bool needs_composing(QStringView text);

// What normalise_entry gives of a text that needs no composing, written at out: returns how
// many characters, never more than the text has. Where first_break is given, it is set to where
// the first line break written lies from out, -1 for none: a long entry need not be read again
// for it.
qsizetype write_entry(QStringView composed, char16_t* out, char16_t shown_break = u'\n',
                      qsizetype* first_break = nullptr);

// Whether normalise_entry of a text cut between these two characters gives what it gives of the
// whole: not inside a CR LF, the stand-ins of one or a surrogate pair, nor before a character
// that may compose with the one before it.
bool entry_splits_between(QChar before, QChar after);
