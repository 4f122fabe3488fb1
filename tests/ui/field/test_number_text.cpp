// How a field's text reads as a number, checked without any widget.

#include "ui/field/number_text.h"

#include <QtTest>

#include <limits>

// Qt Test pairs parse() with parse_data() by the _data suffix: the table is filled once, then
// parse() runs once per row and fetches the cells by column name.
class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The cells must be streamed in the order and with the types of the addColumn calls: text, flag,
// value.
void number(const char* name, const QString& text, std::int32_t value) {
    QTest::newRow(name) << text << true << value;
}

// The 0 just fills the value column; parse() doesn't compare it when the flag is false.
void notNumber(const char* name, const QString& text) {
    QTest::newRow(name) << text << false << 0;
}

} // namespace

void TestNumberText::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<std::int32_t>("value");

    number("zero", "0", 0);
    number("plain", "42", 42);
    number("leading zeros", "007", 7);
    number("plus sign", "+5", 5);
    number("minus sign", "-4", -4);
    number("minus zero", "-0", 0);
    number("out of the field's range still reads", "20000", 20000);
    number("largest", "2147483647", kMax);
    number("smallest", "-2147483648", kMin);
    // Text length can't decide overflow in decimal: zeros make this longer than any 32-bit number,
    // yet it still fits.
    number("smallest with leading zeros", "-0000000000002147483648", kMin);
    number("many leading zeros", "+00000000000000000000000000000001", 1);
    number("leading spaces", "   12", 12);
    number("leading spaces before a sign", "  -3", -3);

    notNumber("empty", "");
    notNumber("spaces only", "   ");
    notNumber("lone plus", "+");
    notNumber("lone minus", "-");
    // The same digits after a minus are kMin and must be read, so the limit depends on the sign.
    notNumber("one past the largest", "2147483648");
    notNumber("one past the smallest", "-2147483649");
    notNumber("past the range by far", "99999999999999999999999999");
    notNumber("trailing space", "12 ");
    notNumber("line break", "1\n2");
    notNumber("trailing line break", "12\n");
    notNumber("space inside", "1 2");
    notNumber("space after the sign", "- 1");
    notNumber("two signs", "+-1");
    notNumber("sign after the digits", "1-");
    notNumber("letter first", "a1");
    notNumber("letter last", "1a");
    notNumber("C hexadecimal", "0x10");
    notNumber("decimal fraction", "1.5");
    notNumber("thousands separator", "1,000");
    notNumber("tab is not a space", "\t1");
    notNumber("no-break space is not a space", QStringLiteral("\u00A01"));
    // Unicode gives this character the digit value 3, and the next one 1, so a general Unicode
    // digit test would wrongly accept both.
    notNumber("Arabic-Indic digit", QStringLiteral("\u0663"));
    notNumber("full-width digit", QStringLiteral("\uFF11"));

    number("hex zero", "$0", 0);
    number("hex", "$10", 16);
    number("hex lower case", "$ff", 255);
    number("hex mixed case", "$aBcD", 0xABCD);
    number("hex eight digits with zeros", "$00000001", 1);
    number("hex largest", "$7FFFFFFF", kMax);
    // Hex gives the 32-bit pattern, not a magnitude: $80000000 is 2147483648 - 4294967296 = kMin,
    // and $FFFFFFFF is 4294967295 - 4294967296 = -1.
    number("hex top bit is the sign", "$80000000", kMin);
    number("hex all ones", "$FFFFFFFF", -1);
    number("hex after spaces", "  $1F", 31);

    notNumber("dollar alone", "$");
    notNumber("hex nine digits", "$123456789");
    // Unlike decimal, leading zeros count towards the limit of eight hex digits: $00000001 reads
    // as 1, one more zero is refused.
    notNumber("hex nine digits with zeros", "$000000001");
    notNumber("hex bad digit", "$G");
    notNumber("hex bad last digit", "$1g");
    notNumber("minus before dollar", "-$1");
    notNumber("plus before dollar", "+$1");
    notNumber("sign after dollar", "$-1");
    notNumber("space after dollar", "$ 1");
    notNumber("hex trailing space", "$1 ");
    notNumber("two dollars", "$$1");
}

void TestNumberText::parse() {
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(std::int32_t, value);

    const std::optional<std::int32_t> parsed = ui::parseNumber(text);
    // QCOMPARE returns from the function on a mismatch, so the dereference below is reached only
    // when a value is there.
    QCOMPARE(parsed.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*parsed, value);
}

// No application object is created, which suffices as the rows need neither widgets nor an event
// loop.
QTEST_APPLESS_MAIN(TestNumberText)
#include "test_number_text.moc"
