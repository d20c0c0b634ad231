#include "platform/win32/TextNumbers.h"

#include "testing/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

TEST(TextNumbersTest, ReadLikeAtoiAndAtofInTheCLocale)
{
    EXPECT_EQ(TextToInt("  +12abc"), 12);
    EXPECT_EQ(TextToInt("x"), 0);
    EXPECT_EQ(TextToInt("99999999999"), INT32_MAX);
    EXPECT_EQ(TextToDouble(" -1.25e1;"), -12.5);
    EXPECT_EQ(TextToDouble("0x10"), 16.0);
    EXPECT_EQ(TextToDouble("none"), 0.0);
}

// printf's texts as the "C" locale writes them, also while LC_NUMERIC
// names a locale whose decimal separator is a comma.
TEST(TextNumbersTest, WriteLikePrintfWithAPointWhateverTheLocale)
{
    struct Case {
        double value;
        int digits;
        const char* fixed;   // "%.<digits>f"
        const char* general; // "%.<digits>g"
    };
    const Case cases[] = {
        {0.5, 2, "0.50", "0.5"},
        {0.305, 2, "0.30", "0.3"}, // the double below 0.305
        {-0.004, 2, "-0.00", "-0.004"},
        {16, 0, "16", "2e+01"},
        {2.5, 0, "2", "2"}, // to even
        {1234567, 3, "1234567.000", "1.23e+06"},
        {1e-5, 6, "0.000010", "1e-05"},
        {std::numeric_limits<double>::max(), 1, nullptr, "2e+308"},
        {std::numeric_limits<double>::infinity(), 2, "inf", "inf"},
    };
    CommaDecimalLocale comma;
    ASSERT_TRUE(comma.Active()) << "no comma-decimal locale could be made";
    for (const Case& c : cases) {
        if (c.fixed) {
            EXPECT_EQ(FixedText(c.value, c.digits), c.fixed) << c.value;
        }
        EXPECT_EQ(GeneralText(c.value, c.digits), c.general) << c.value;
    }
    // the largest double in full, all 309 digits of it
    EXPECT_EQ(FixedText(std::numeric_limits<double>::max(), 1).size(), 311u);
    EXPECT_EQ(GeneralText(0.1), "0.1");
    EXPECT_EQ(TextToDouble("2.75"), 2.75);
}

// What a person types into a field holding one number: a decimal comma is
// read as a point, under a comma locale as under "C"; text that could mean
// two numbers is refused like text that is none.
TEST(TextNumbersTest, ATypedDecimalCommaIsReadAsAPointAndAmbiguousTextIsRefused)
{
    struct Case {
        const char* typed;
        const char* text; // what the readers get
        double value;     // as atof reads that
    };
    const Case cases[] = {
        {"0,5", "0.5", 0.5},
        {"-12,25", "-12.25", -12.25},
        {" ,5", " .5", 0.5},
        {"3,", "3.", 3.0},
        {"1,5e2", "1.5e2", 150.0},
        {"0.5", "0.5", 0.5},
        {"12", "12", 12.0},
        {"", "", 0.0},
        {"1,234.5", "", 0.0},
        {"1.234,5", "", 0.0},
        {"1,234,567", "", 0.0},
        {"abc", "abc", 0.0},
    };
    for (bool commaLocale : {false, true}) {
        std::optional<CommaDecimalLocale> comma;
        if (commaLocale) {
            ASSERT_TRUE(comma.emplace().Active()) << "no comma-decimal locale could be made";
        }
        for (const Case& c : cases) {
            EXPECT_EQ(TypedNumberText(c.typed), c.text) << c.typed;
            EXPECT_EQ(TextToDouble(TypedNumberText(c.typed).c_str()), c.value) << c.typed;
        }
    }
}
