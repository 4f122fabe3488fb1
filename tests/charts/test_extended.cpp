// The extended-precision arithmetic behind the chart figures: pinned results
// that hold on every CPU, and, where long double is the x87 80-bit format, a
// cross-check against the hardware over millions of operands.

#include "charts/extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using charts::Extended;

namespace {

Extended quotient(std::int32_t a, std::int32_t b) {
    return Extended::fromInt32(a) / Extended::fromInt32(b);
}

// (a / b) * c, each operation rounded: the shape of every sector.
Extended scaled(std::int32_t a, std::int32_t b, std::int32_t c) {
    return Extended::fromInt32(c) * quotient(a, b);
}

struct PinnedRow {
    std::int32_t a, b, c;
    std::uint64_t significand;
    std::int32_t exponent;
    bool negative;
};

// Results of (a / b) * c read off an x87 unit with a 64-bit significand. The
// last six are exact ties at the product's rounding, which must go to even.
constexpr PinnedRow pinned[] = {
    {628, 150, 10, 0xa777777777777777u, -58, false},
    {628, 60, 45, 0xeb7fffffffffffffu, -55, false}, // just below 471
    {628, 28, 21, 0xeb80000000000000u, -55, false}, // exactly 471
    {628, 12, 3, 0x9d00000000000000u, -56, false},
    {140, 3, 1, 0xbaaaaaaaaaaaaaabu, -58, false},
    {628, -5, -1, 0xfb33333333333333u, -57, false},
    {628, 40001, 10000, 0x9cfefec712cbdc4au, -56, false},
    {628, 1, 2147483647, 0x9cfffffec6000000u, -23, false},
    {-2147483647 - 1, 3, -2147483647 - 1, 0xaaaaaaaaaaaaaaabu, -3, false},
    {-1070465936, -1715629317, 5, 0xc7a9eff8297adee8u, -62, false},
    {-214192192, -638684894, 7, 0x963e466f17e9d6b2u, -62, false},
    {747550921, -1939221042, 9, 0xde0adbf32458b7ccu, -62, true},
    {-1944610335, 1516030531, 3, 0xf6473465c5888418u, -62, true},
    {-1471458085, 1214271969, 11, 0xd546fbd5a67084dau, -60, true},
    {-59171143, -401909019, 9, 0xa99a7bc903b09cccu, -63, false},
};

class PinnedResults : public testing::TestWithParam<PinnedRow> {};

TEST_P(PinnedResults, MatchTheX87Unit) {
    const PinnedRow& row = GetParam();
    const Extended result = scaled(row.a, row.b, row.c);
    EXPECT_EQ(result.significand(), row.significand);
    EXPECT_EQ(result.exponent(), row.exponent);
    EXPECT_EQ(result.isNegative(), row.negative);
}

INSTANTIATE_TEST_SUITE_P(Extended, PinnedResults, testing::ValuesIn(pinned));

struct TruncRow {
    std::int32_t a, b, c;
    std::optional<std::int32_t> expected;
};

class Truncation : public testing::TestWithParam<TruncRow> {};

TEST_P(Truncation, TowardZeroWithinInt32) {
    const TruncRow& row = GetParam();
    EXPECT_EQ(scaled(row.a, row.b, row.c).truncToInt32(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Extended, Truncation,
    testing::Values(
        TruncRow{628, 60, 45, 470}, TruncRow{628, 28, 21, 471}, TruncRow{-7, 2, 1, -3},
        TruncRow{1, 3, 1, 0}, TruncRow{-1, 3, 1, 0}, TruncRow{0, 5, 7, 0}, TruncRow{5, 7, 0, 0},
        // The ends of the int32 range, and just past them.
        TruncRow{2147483647, 1, 1, 2147483647}, TruncRow{-2147483647 - 1, 1, 1, -2147483647 - 1},
        TruncRow{-2147483647 - 1, -1, 1, std::nullopt},
        TruncRow{2147483647, 2, 2, 2147483647}, // 2147483647 exactly, after rounding
        TruncRow{628, 1, 2147483647, std::nullopt}, TruncRow{628, -1, 2147483647, std::nullopt},
        TruncRow{2147483647, -1, 2147483647, std::nullopt}, TruncRow{1, 2147483647, 1, 0}));

TEST(Extended, FromInt32IsExactAndNormalised) {
    for (const std::int32_t v : {1, -1, 2, 3, 628, 10000, 2147483647, -2147483647 - 1}) {
        const Extended e = Extended::fromInt32(v);
        EXPECT_EQ(e.significand() >> 63, 1u) << v;
        EXPECT_EQ(e.truncToInt32(), v);
    }
    EXPECT_TRUE(Extended::fromInt32(0).isZero());
}

// The remaining tests compare with the hardware, where there is one.
constexpr bool hasX87Extended = std::numeric_limits<long double>::digits == 64;

long double toLongDouble(const Extended& e) {
    const long double magnitude =
        std::ldexp(static_cast<long double>(e.significand()), e.exponent());
    return e.isNegative() ? -magnitude : magnitude;
}

// value * (628.0 / sum) as a unit that computes in double does it. Where the
// compiler evaluates double expressions in a wider format (FLT_EVAL_METHOD 2:
// the x87 unit of 32-bit x86), the stores to volatile doubles round each step
// to double. For the pairs checked one by one below, rounding to 64 bits
// first and then to 53 gives the same doubles as rounding once.
std::int32_t doublePrecisionSector(std::int32_t value, std::int32_t sum) {
    volatile double factor = 628.0 / sum;
    volatile double product = value * factor;
    return static_cast<std::int32_t>(product);
}

std::optional<std::int32_t> hardwareTrunc(long double x) {
    const long double t = std::trunc(x);
    if (t < -2147483648.0L || t > 2147483647.0L) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(t);
}

TEST(ExtendedAgainstHardware, EverySectorOfTheFieldRange) {
    if (!hasX87Extended) {
        GTEST_SKIP() << "long double is not the 80-bit format here; the pinned rows still run";
    }
    // Every sum a press can have (5..50000) against a spread of values, and
    // every value against the sums where double precision goes wrong most.
    long pairsWhereDoubleDiffers = 0;
    for (std::int32_t sum = 5; sum <= 50000; ++sum) {
        const Extended factor = quotient(628, sum);
        const long double hardwareFactor = 628.0L / static_cast<long double>(sum);
        ASSERT_EQ(toLongDouble(factor), hardwareFactor) << sum;
        for (std::int32_t value = 1 + sum % 7; value <= 10000; value += 97) {
            const auto sector = (Extended::fromInt32(value) * factor).truncToInt32().value_or(-1);
            const auto expected = static_cast<std::int32_t>(value * hardwareFactor);
            ASSERT_EQ(sector, expected) << "value " << value << ", sum " << sum;
            if (doublePrecisionSector(value, sum) != expected) {
                ++pairsWhereDoubleDiffers;
            }
        }
    }
    // The sweep must reach the cases that make the 64-bit significand matter.
    EXPECT_GT(pairsWhereDoubleDiffers, 0);
}

TEST(ExtendedAgainstHardware, PairsWhereDoublePrecisionIsWrong) {
    if (!hasX87Extended) {
        GTEST_SKIP() << "long double is not the 80-bit format here";
    }
    for (const auto& [value, sum] : {std::pair{7167, 9556}, {21, 28}, {45, 60}}) {
        const long double hardware = value * (628.0L / sum);
        EXPECT_NE(doublePrecisionSector(value, sum), static_cast<std::int32_t>(hardware));
        EXPECT_EQ(scaled(628, sum, value).truncToInt32(), static_cast<std::int32_t>(hardware));
    }
}

TEST(ExtendedAgainstHardware, RandomOperandsOverTheWholeInt32Range) {
    if (!hasX87Extended) {
        GTEST_SKIP() << "long double is not the 80-bit format here";
    }
    std::mt19937 random(20261222);
    std::uniform_int_distribution<std::int32_t> any(std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max());
    for (int i = 0; i < 1'000'000; ++i) {
        const std::int32_t a = any(random);
        const std::int32_t b = any(random);
        // Small multipliers too, where ties at the rounding are common.
        const std::int32_t c = i % 2 == 0 ? any(random) : (any(random) % 16);
        if (b == 0) {
            continue;
        }
        const long double q = static_cast<long double>(a) / static_cast<long double>(b);
        const long double p = static_cast<long double>(c) * q;
        const Extended product = scaled(a, b, c);
        ASSERT_EQ(toLongDouble(quotient(a, b)), q) << a << " / " << b;
        ASSERT_EQ(toLongDouble(product), p) << a << " / " << b << " * " << c;
        ASSERT_EQ(product.truncToInt32(), hardwareTrunc(p)) << a << " / " << b << " * " << c;
    }
}

} // namespace
