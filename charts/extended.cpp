#include "charts/extended.h"

#include <bit>

namespace charts {

namespace {

struct U128 {
    std::uint64_t high;
    std::uint64_t low;
};

// The full 128-bit product of two 64-bit numbers, from 32-bit halves.
U128 multiplyWide(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t aLow = a & 0xFFFFFFFFu;
    const std::uint64_t aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xFFFFFFFFu;
    const std::uint64_t bHigh = b >> 32;

    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t highHigh = aHigh * bHigh;

    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & 0xFFFFFFFFu)};
}

} // namespace

Extended Extended::fromInt32(std::int32_t value) {
    if (value == 0) {
        return {};
    }
    const bool negative = value < 0;
    // Through int64, so that the magnitude of INT32_MIN is representable.
    const auto magnitude =
        static_cast<std::uint64_t>(negative ? -static_cast<std::int64_t>(value) : value);
    const int shift = std::countl_zero(magnitude);
    return {negative, magnitude << shift, -shift};
}

Extended Extended::rounded(bool negative, std::uint64_t significand, std::int32_t exponent,
                           bool roundBit, bool sticky) {
    if (roundBit && (sticky || (significand & 1u) != 0)) {
        ++significand;
        if (significand == 0) { // carried out of the top bit: 1.000... * 2
            significand = std::uint64_t{1} << 63;
            ++exponent;
        }
    }
    return {negative, significand, exponent};
}

Extended operator/(const Extended& dividend, const Extended& divisor) {
    if (dividend.isZero() || divisor.isZero()) {
        return {};
    }
    const bool negative = dividend.m_negative != divisor.m_negative;
    const std::uint64_t d = divisor.m_significand;

    // Long division, one quotient bit a round, until the quotient holds 64
    // significant bits; then one more bit to round with and the remainder as
    // sticky. Both significands are normalised, so the quotient lies in
    // (1/2, 2) and at most 65 rounds are needed.
    std::uint64_t remainder = dividend.m_significand;
    std::uint64_t quotient = 0;
    std::int32_t exponent =
        dividend.m_exponent - divisor.m_exponent; // weight of the quotient's last bit
    if (remainder >= d) {
        quotient = 1;
        remainder -= d;
    }
    auto nextBit = [&remainder, d]() {
        // remainder < d < 2^64, so 2 * remainder can need 65 bits: the bit
        // shifted out says the doubled remainder certainly exceeds d.
        const bool carry = (remainder >> 63) != 0;
        remainder <<= 1;
        if (carry || remainder >= d) {
            remainder -= d; // exact modulo 2^64, since the true difference is below d
            return true;
        }
        return false;
    };
    while ((quotient >> 63) == 0) {
        quotient = (quotient << 1) | (nextBit() ? 1u : 0u);
        --exponent;
    }
    const bool roundBit = nextBit();
    return Extended::rounded(negative, quotient, exponent, roundBit, remainder != 0);
}

Extended operator*(const Extended& a, const Extended& b) {
    if (a.isZero() || b.isZero()) {
        return {};
    }
    const bool negative = a.m_negative != b.m_negative;
    const U128 product = multiplyWide(a.m_significand, b.m_significand);
    // Both significands lie in [2^63, 2^64), the product in [2^126, 2^128).
    std::int32_t exponent = a.m_exponent + b.m_exponent;
    if ((product.high >> 63) != 0) {
        exponent += 64;
        return Extended::rounded(negative, product.high, exponent, (product.low >> 63) != 0,
                                 (product.low << 1) != 0);
    }
    exponent += 63;
    const std::uint64_t significand = (product.high << 1) | (product.low >> 63);
    return Extended::rounded(negative, significand, exponent, ((product.low >> 62) & 1u) != 0,
                             (product.low << 2) != 0);
}

std::optional<std::int32_t> Extended::truncToInt32() const {
    if (isZero() || m_exponent <= -64) {
        return 0;
    }
    if (m_exponent >= 0) { // at least 2^63
        return std::nullopt;
    }
    const std::uint64_t magnitude = m_significand >> -m_exponent;
    const std::uint64_t limit = m_negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    if (magnitude > limit) {
        return std::nullopt;
    }
    const auto signedMagnitude = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(m_negative ? -signedMagnitude : signedMagnitude);
}

} // namespace charts
