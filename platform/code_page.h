// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

// Texts are byte strings in the Windows-1252 code page. On screen every byte is a visible
// character: CR LF is a line break, and each other control byte, DEL, the soft hyphen and the
// five bytes the code page leaves undefined show as stand-ins that read back as the same byte.

enum class LineBreaks {
    crlf,  // a pane: only the pair CR LF breaks a line, lone CR and LF show as stand-ins
    lf,    // a message: LF breaks a line, and so does CR LF
};

// The characters that show a byte string, each line break as shown_break.
QString bytes_to_display(std::string_view bytes, LineBreaks breaks = LineBreaks::crlf,
                         char16_t shown_break = u'\n');

// The bytes that a shown, typed or pasted text stands for: a line break becomes CR LF, and a
// character the code page cannot hold becomes "?".
std::string display_to_bytes(QStringView text);

// The same, appended to bytes: a long text can be read piece by piece.
void append_display_bytes(std::string& bytes, QStringView text);

// What a typed or pasted text shows once it has entered a pane.
QString normalise_entry(QStringView text);
