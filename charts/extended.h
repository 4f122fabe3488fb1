#pragma once

#include <cstdint>
#include <optional>

namespace charts {

// An 80-bit extended-precision number: sign, 64-bit significand, binary
// exponent. The chart figures are defined in this arithmetic, and long double
// has this format only on x86 compilers that use the x87 unit, so the few
// operations the shares and scales need are done here in integer arithmetic
// and come out bit for bit the same on every CPU and compiler.
//
// Every result is rounded to 64 significand bits, to nearest with ties to
// even. The exponent is kept in a wide integer: the figures never come near
// the limits of the 15-bit exponent of the hardware format.
class Extended {
public:
    constexpr Extended() = default;

    static Extended fromInt32(std::int32_t value);

    // Division by zero is the caller's to rule out; it yields zero here.
    friend Extended operator/(const Extended& dividend, const Extended& divisor);
    friend Extended operator*(const Extended& a, const Extended& b);

    // Truncation toward zero into a signed 32-bit integer; nullopt when the
    // truncated value lies outside the int32 range.
    std::optional<std::int32_t> truncToInt32() const;

    bool isZero() const { return m_significand == 0; }
    bool isNegative() const { return m_negative; }
    // The value is significand() * 2^exponent(); the significand has its top
    // bit set unless the value is zero.
    std::uint64_t significand() const { return m_significand; }
    std::int32_t exponent() const { return m_exponent; }

    friend bool operator==(const Extended&, const Extended&) = default;

private:
    constexpr Extended(bool negative, std::uint64_t significand, std::int32_t exponent)
        : m_negative(negative)
        , m_significand(significand)
        , m_exponent(exponent) {}

    // Rounds significand + (roundBit, sticky) to nearest, ties to even.
    static Extended rounded(bool negative, std::uint64_t significand, std::int32_t exponent,
                            bool roundBit, bool sticky);

    bool m_negative = false;
    std::uint64_t m_significand = 0;
    std::int32_t m_exponent = 0;
};

} // namespace charts
