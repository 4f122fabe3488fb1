// Fuzzes how another program's selection reads as text (ui::selectionText)
// against a strict decoder of its own: the first byte picks the format, the
// rest are the bytes sent. STRING and TEXT are Latin-1, byte for byte; the
// others are UTF-8, decoded here from the table of well-formed sequences in
// the Unicode standard (chapter 3), where every byte that starts no
// well-formed sequence reads as one U+FFFD, as Qt's decoder has it. A
// trailing NUL goes first, then a leading U+FEFF of a UTF-8 text. The same
// byte also picks the formats an owner offers, whose preferred order must be
// the formats' own, best first, holding each offered format once.

#include "ui/field/selection_text.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using ui::SelectionFormat;

// The length of the well-formed UTF-8 sequence at `at`, 0 if there is none.
std::size_t wellFormed(const std::uint8_t* bytes, std::size_t size, std::size_t at,
                       char32_t* code) {
    const std::uint8_t b0 = bytes[at];
    if (b0 < 0x80) {
        *code = b0;
        return 1;
    }
    const auto in = [&](std::size_t i, std::uint8_t low, std::uint8_t high) {
        return at + i < size && bytes[at + i] >= low && bytes[at + i] <= high;
    };
    const auto tail = [&](std::size_t i) { return char32_t(bytes[at + i] & 0x3f); };
    if (b0 >= 0xc2 && b0 <= 0xdf && in(1, 0x80, 0xbf)) {
        *code = (char32_t(b0 & 0x1f) << 6) | tail(1);
        return 2;
    }
    // The second byte's range for each first byte of three or four.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xbf;
    if (b0 == 0xe0)
        low = 0xa0;
    else if (b0 == 0xed)
        high = 0x9f; // no surrogates
    else if (b0 == 0xf0)
        low = 0x90;
    else if (b0 == 0xf4)
        high = 0x8f; // nothing past U+10FFFF
    if (b0 >= 0xe0 && b0 <= 0xef && in(1, low, high) && in(2, 0x80, 0xbf)) {
        *code = (char32_t(b0 & 0x0f) << 12) | (tail(1) << 6) | tail(2);
        return 3;
    }
    if (b0 >= 0xf0 && b0 <= 0xf4 && in(1, low, high) && in(2, 0x80, 0xbf) &&
        in(3, 0x80, 0xbf)) {
        *code = (char32_t(b0 & 0x07) << 18) | (tail(1) << 12) | (tail(2) << 6) | tail(3);
        return 4;
    }
    return 0;
}

std::u16string strictText(SelectionFormat format, const std::uint8_t* bytes, std::size_t size) {
    if (size > 0 && bytes[size - 1] == 0)
        --size;
    std::u16string text;
    if (format == SelectionFormat::Latin1 || format == SelectionFormat::Text) {
        for (std::size_t i = 0; i < size; ++i)
            text.push_back(char16_t(bytes[i]));
        return text;
    }
    for (std::size_t at = 0; at < size;) {
        char32_t code = 0;
        const std::size_t length = wellFormed(bytes, size, at, &code);
        if (length == 0) {
            text.push_back(u'\ufffd');
            ++at;
            continue;
        }
        at += length;
        if (code >= 0x10000) {
            text.push_back(char16_t(0xd800 + ((code - 0x10000) >> 10)));
            text.push_back(char16_t(0xdc00 + ((code - 0x10000) & 0x3ff)));
        } else {
            text.push_back(char16_t(code));
        }
    }
    if (!text.empty() && text.front() == u'\ufeff')
        text.erase(0, 1);
    return text;
}

[[noreturn]] void fail(const char* what, int format) {
    std::fprintf(stderr, "selection text: %s (format %d)\n", what, format);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int pick = data[0] % int(ui::kSelectionFormats.size());
    const SelectionFormat format = ui::kSelectionFormats[std::size_t(pick)];
    const std::u16string expected = strictText(format, data + 1, size - 1);
    const QString text = ui::selectionText(
        format, QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    if (std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                            std::size_t(text.size())) != expected)
        fail("the text is not the strict decoder's", pick);

    // The formats' names, and the order of those offered.
    if (ui::selectionFormatNamed(ui::selectionFormatName(format)) != format)
        fail("the name does not name the format", pick);
    QList<SelectionFormat> offered;
    for (std::size_t i = 0; i < ui::kSelectionFormats.size(); ++i) {
        if (data[0] & (1u << (i + 3)) || (i == std::size_t(pick) && data[0] & 1))
            offered.append(ui::kSelectionFormats[i]);
    }
    std::reverse(offered.begin(), offered.end()); // offered worst first
    offered.append(offered); // and each twice
    const QList<SelectionFormat> preferred = ui::preferredFormats(offered);
    std::size_t next = 0;
    for (const SelectionFormat wanted : preferred) {
        while (next < ui::kSelectionFormats.size() && ui::kSelectionFormats[next] != wanted)
            ++next;
        if (next == ui::kSelectionFormats.size())
            fail("the formats are not in their order", pick);
        ++next;
    }
    for (const SelectionFormat each : offered) {
        if (preferred.count(each) != 1)
            fail("an offered format is not there once", pick);
    }
    return 0;
}
