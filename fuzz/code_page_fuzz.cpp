// SPDX-License-Identifier: MIT
// Any byte string shows and reads back as itself; any text a user might paste enters as bytes
// that show and read back the same.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void check_bytes(std::string_view bytes) {
    const QString shown = bytes_to_display(bytes);
    require(display_to_bytes(shown) == bytes);
    // A shown text is already what a pane holds.
    require(normalise_entry(shown) == shown);
    // In a message line feeds break lines too; no more characters than bytes either way.
    require(bytes_to_display(bytes, LineBreaks::lf).size() <= shown.size());
}

void check_entry(const QString& entered) {
    // An entry is composed before it meets the code page.
    const std::string bytes = display_to_bytes(entered.normalized(QString::NormalizationForm_C));
    require(display_to_bytes(bytes_to_display(bytes)) == bytes);
    const QString once = normalise_entry(entered);
    require(normalise_entry(once) == once);
    require(display_to_bytes(once) == bytes);
    require(once == bytes_to_display(bytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_bytes(bytes);
    // The same input as pasted text: as UTF-8, and as raw UTF-16 code units, lone surrogates
    // and all, which is what a clipboard can hand over.
    check_entry(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(size)));
    QString units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units += QChar(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    check_entry(units);
    return 0;
}
