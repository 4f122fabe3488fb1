#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>

// How a numeric field reads its text, kept apart from the widget so that it
// can be checked without one.
namespace ui {

// Reads `text` as a signed 32-bit whole number: any number of leading spaces
// (U+0020 only), then either an optional "+" or "-" directly followed by one or
// more ASCII decimal digits, or "$" followed by one to eight hexadecimal digits
// of either case, and nothing after that. A decimal number must lie within
// the int32 range (leading zeros do not count against it); a hexadecimal one
// is taken as a 32-bit pattern, so "$FFFFFFFF" is -1. Anything else is not a
// number and gives nullopt.
std::optional<std::int32_t> parseNumber(QStringView text);

// `value` raised to `minimum` or lowered to `maximum`; the minimum wins
// where the maximum is set below it (where std::clamp would be undefined).
std::int32_t boundedTo(std::int32_t value, std::int32_t minimum, std::int32_t maximum);

} // namespace ui
