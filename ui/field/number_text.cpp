#include "ui/field/number_text.h"

#include <bit>

namespace ui {

namespace {

// QChar::isDigit() would also take digits of other scripts; only ASCII counts.
std::optional<std::uint32_t> decimalDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return std::uint32_t{u} - u'0';
    return std::nullopt;
}

std::optional<std::uint32_t> hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (const auto d = decimalDigit(c))
        return d;
    if (u >= u'a' && u <= u'f')
        return std::uint32_t{u} - u'a' + 10u;
    if (u >= u'A' && u <= u'F')
        return std::uint32_t{u} - u'A' + 10u;
    return std::nullopt;
}

std::optional<std::int32_t> parseHex(QStringView digits) {
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t pattern = 0;
    for (const QChar c : digits) {
        const auto d = hexDigit(c);
        if (!d)
            return std::nullopt;
        // Eight digits of four bits fill the 32 bits exactly, so the shift drops nothing: "1F"
        // gives 1, then 16 + 15 = 31.
        pattern = (pattern << 4) | *d;
    }
    return std::bit_cast<std::int32_t>(pattern);
}

std::optional<std::int32_t> parseDecimal(QStringView text) {
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;

    // The magnitude of INT32_MIN; anything past it is out of range for either
    // sign, so the sum stops growing there and any length of digits is safe.
    constexpr std::uint64_t limit = std::uint64_t{1} << 31;
    std::uint64_t magnitude = 0;
    for (const QChar c : text) {
        const auto d = decimalDigit(c);
        if (!d)
            return std::nullopt;
        // The largest step is 2147483648 * 10 + 9, far inside 64 bits and still past the limit.
        // Later digits are no longer added but still checked.
        if (magnitude <= limit)
            magnitude = magnitude * 10u + *d;
    }
    if (negative) {
        if (magnitude > limit)
            return std::nullopt;
        // Negated in 64 bits, since 2147483648 itself does not fit an int32 while -2147483648
        // does.
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    }
    if (magnitude >= limit)
        return std::nullopt;
    return static_cast<std::int32_t>(magnitude);
}

} // namespace

std::optional<std::int32_t> parseNumber(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    text = text.sliced(start);
    if (!text.isEmpty() && text.front() == u'$')
        return parseHex(text.sliced(1));
    return parseDecimal(text);
}

std::int32_t boundedTo(std::int32_t value, std::int32_t minimum, std::int32_t maximum) {
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return value;
}

} // namespace ui
