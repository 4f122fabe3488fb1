// Fuzzes the field's gap buffer (ui::TextBuffer) against a plain
// std::u16string given the same edits. Each edit is four bytes: what it does,
// where, how much it takes out, and how much it puts in. What it puts in is
// counted from the gap the buffer has at that moment (a little less, as
// much, a little more, or far more) as often as it is a small number, so
// that the edits that just fit and just do not fit are reached at once; the
// characters put in follow a counter, so that a piece moved to the wrong
// place shows. After each edit the whole text, its two parts and a few
// characters read one by one must be the reference's.

#include "ui/field/text_buffer.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The text is kept below this, so that a run stays fast.
constexpr std::size_t kLongest = 1 << 17;

char16_t nextCharacter(std::uint32_t& counter) {
    // Letters and digits, a surrogate now and then: the buffer holds code
    // units and must not care.
    ++counter;
    if (counter % 97 == 0)
        return char16_t(0xd800 + counter % 0x800);
    return char16_t(u'0' + counter % 43);
}

[[noreturn]] void fail(const char* what, std::size_t step) {
    std::fprintf(stderr, "text buffer: %s after edit %zu\n", what, step);
    std::abort();
}

void check(const ui::TextBuffer& buffer, const std::u16string& expected, std::size_t step) {
    if (std::size_t(buffer.size()) != expected.size())
        fail("the size differs", step);
    const QString text = buffer.toString();
    if (std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                            std::size_t(text.size())) != expected)
        fail("the text differs", step);
    const auto [before, after] = buffer.parts();
    if (std::size_t(before.size() + after.size()) != expected.size() ||
        std::u16string_view(reinterpret_cast<const char16_t*>(before.utf16()),
                            std::size_t(before.size())) !=
            std::u16string_view(expected).substr(0, std::size_t(before.size())) ||
        std::u16string_view(reinterpret_cast<const char16_t*>(after.utf16()),
                            std::size_t(after.size())) !=
            std::u16string_view(expected).substr(std::size_t(before.size())))
        fail("the parts differ", step);
    // The edges of the gap, read one by one.
    for (const qsizetype at : {before.size() - 1, before.size(), qsizetype(0), buffer.size() - 1}) {
        if (at >= 0 && at < buffer.size() &&
            buffer.at(at).unicode() != expected[std::size_t(at)])
            fail("a character differs", step);
    }
    if (buffer.capacityBytes() < buffer.size() * 2)
        fail("it holds less than its text", step);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ui::TextBuffer buffer;
    std::u16string expected;
    std::uint32_t counter = 0;
    for (std::size_t step = 0; step + 4 <= size; step += 4) {
        const std::uint8_t what = data[step];
        const std::size_t length = expected.size();
        // Where: a byte's share of the text, or its very ends.
        const std::size_t position = what & 0x40 ? (what & 0x20 ? length : 0)
                                                 : length * data[step + 1] / 255;
        const std::size_t taken =
            std::min<std::size_t>(length - position, what & 0x10 ? std::size_t(data[step + 2]) << 8
                                                                 : data[step + 2]);
        // How much to put in: measured from the gap the edit will meet (the
        // characters taken out join it), or a plain count.
        const std::size_t gap =
            std::size_t(buffer.capacityBytes() / 2 - buffer.size()) + taken;
        const std::uint8_t amount = data[step + 3];
        std::size_t given = 0;
        if (amount < 8)
            given = gap + amount - 2; // the gap, from two under to five over
        else if (amount < 16)
            given = 2 * gap + amount * 100;
        else
            given = amount - 16;
        if (given > kLongest || length - taken + given > kLongest)
            given = 0;
        std::u16string with(given, u'\0');
        for (char16_t& c : with)
            c = nextCharacter(counter);
        if ((what & 0x0f) == 0x0f) {
            // A new text.
            buffer.assign(QStringView(with.data(), qsizetype(with.size())));
            expected = with;
        } else {
            buffer.replace(qsizetype(position), qsizetype(taken),
                           QStringView(with.data(), qsizetype(with.size())));
            expected.replace(position, taken, with);
        }
        check(buffer, expected, step / 4);
    }
    return 0;
}
