// Fuzzes how a numeric field reads its text. The bytes become text three ways
// (as UTF-8, as Latin-1 and as raw UTF-16 code units, so invalid sequences,
// NULs, lone surrogates and look-alike digits all arrive), and
// ui::parseNumber must agree with the plain reading below on every one.
//
// The reading here is written from the field's rules alone and works
// differently from the widget's: it cuts the text into its parts first and
// converts them with std::from_chars, where the widget walks the characters
// and accumulates. A leading 0xFF byte asks for a long text (a head followed
// by a tile repeated to a length of up to 2 MiB), so that megabyte digit
// strings and long "$" strings are reached without megabyte inputs.

#include "ui/field/number_text.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

bool isAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c) {
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Only called on strings checked to hold ASCII alone.
std::string narrowed(QStringView ascii) {
    std::string out;
    out.reserve(static_cast<std::size_t>(ascii.size()));
    for (const QChar c : ascii) {
        out.push_back(static_cast<char>(c.unicode()));
    }
    return out;
}

std::optional<std::int32_t> referenceReading(QStringView text) {
    qsizetype at = 0;
    while (at < text.size() && text[at].unicode() == u' ') {
        ++at;
    }
    QStringView rest = text.sliced(at);

    if (!rest.isEmpty() && rest.front() == u'$') {
        const QStringView digits = rest.sliced(1);
        if (digits.isEmpty() || digits.size() > 8) {
            return std::nullopt;
        }
        for (const QChar c : digits) {
            if (!isHexDigit(c.unicode())) {
                return std::nullopt;
            }
        }
        const std::string hex = narrowed(digits);
        std::uint32_t pattern = 0;
        const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), pattern, 16);
        if (error != std::errc() || end != hex.data() + hex.size()) {
            std::fputs("reference: from_chars refused hex digits\n", stderr);
            std::abort();
        }
        // The pattern is the value's two's complement.
        return static_cast<std::int32_t>(static_cast<std::int64_t>(pattern) -
                                         (pattern >= 0x80000000u ? (std::int64_t{1} << 32) : 0));
    }

    bool negative = false;
    if (!rest.isEmpty() && (rest.front() == u'+' || rest.front() == u'-')) {
        negative = rest.front() == u'-';
        rest = rest.sliced(1);
    }
    if (rest.isEmpty()) {
        return std::nullopt;
    }
    for (const QChar c : rest) {
        if (!isAsciiDigit(c.unicode())) {
            return std::nullopt;
        }
    }
    // Leading zeros do not count; past ten significant digits no int32 fits.
    qsizetype first = 0;
    while (first + 1 < rest.size() && rest[first].unicode() == u'0') {
        ++first;
    }
    const QStringView significant = rest.sliced(first);
    if (significant.size() > 10) {
        return std::nullopt;
    }
    const std::string digits = narrowed(significant);
    std::int64_t magnitude = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::string describe(const std::optional<std::int32_t>& value) {
    return value ? std::to_string(*value) : std::string("not a number");
}

void check(const char* form, const QString& text) {
    const std::optional<std::int32_t> read = ui::parseNumber(text);
    const std::optional<std::int32_t> expected = referenceReading(text);
    if (read != expected) {
        std::fprintf(stderr, "%s text of %lld code units (starting \"%s\"): read %s, expected %s\n",
                     form, static_cast<long long>(text.size()),
                     text.left(64).toUtf8().toHex(' ').constData(), describe(read).c_str(),
                     describe(expected).c_str());
        std::abort();
    }
    // Leading spaces never change the reading.
    if (text.size() < 4096 && ui::parseNumber(QStringLiteral("  ") + text) != read) {
        std::fprintf(stderr, "%s text: two more leading spaces changed the reading\n", form);
        std::abort();
    }
}

QString utf16Of(const std::uint8_t* data, std::size_t size) {
    QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    // Code units in the machine's order; memcpy, as the bytes need not be aligned.
    std::memcpy(text.data(), data, (size / 2) * 2);
    return text;
}

// A head followed by a tile repeated to the total length, as Latin-1.
QString longText(const std::uint8_t* data, std::size_t size) {
    if (size < 5) {
        return {};
    }
    const std::size_t headLength = std::min<std::size_t>(data[1], size - 5);
    // Lengths spread over every power of two up to 2 MiB, so that most long
    // texts stay short enough to keep the fuzzing fast.
    const std::size_t total =
        (std::size_t{1} << (data[2] % 22)) + ((std::size_t{data[3]} << 8) | std::size_t{data[4]});
    const char* head = reinterpret_cast<const char*>(data + 5);
    std::string tile(head + headLength, head + (size - 5));
    if (tile.empty()) {
        tile = "0";
    }
    std::string bytes(head, headLength);
    if (bytes.size() < total) {
        // Doubled rather than appended tile by tile: a one-byte tile would
        // otherwise take millions of appends.
        while (tile.size() < total) {
            tile += tile;
        }
        bytes.append(tile, 0, total - bytes.size());
    }
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    check("UTF-8", QString::fromUtf8(bytes));
    check("Latin-1", QString::fromLatin1(bytes));
    check("UTF-16", utf16Of(data, size));
    if (size > 0 && data[0] == 0xFF) {
        check("long Latin-1", longText(data, size));
    }
    return 0;
}
