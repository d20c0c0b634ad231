/*
 * Checks how an emitter's numeric fields turn into dialog text and back. One test walks the whole
 * field table under a locale with a decimal comma, the other pins single conversions, including
 * blanks, trailing letters and text without a number.
 */
#include "editor/particles/EmitterFields.h"
#include "editor/particles/EmitterRecord.h"
#include "editor/resources/Resource.h"
#include "testing/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(EmitterFieldsTest, TextsRoundTripEveryField)
{
    CommaDecimalLocale comma;
    EmitterParams params = DefaultEmitterParams();
    std::set<int> ids;
    float value = 0.125f;
    for (const EmitterField& field : EmitterEditFields()) {
        ids.insert(field.controlId);
        // Gives each number a different value with alternating sign: -0.4375, 1.53125 and so on.
        if (field.number)
            params.*field.number = (value *= -3.5f);
        else
            params.*field.integer = 12;
    }
    EXPECT_EQ(ids.size(), 16u);
    for (const EmitterField& field : EmitterEditFields()) {
        const std::string text = EmitterFieldText(params, field);
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        EmitterParams again = DefaultEmitterParams();
        // The first text may lose digits, as 2.1234567 becomes "2.12346", so the test compares a
        // second round with the first and not with the original value.
        WriteEmitterField(again, field, text);
        EmitterParams shown = again;
        WriteEmitterField(shown, field, EmitterFieldText(again, field));
        if (field.number)
            EXPECT_EQ(shown.*field.number, again.*field.number) << text;
        else
            EXPECT_EQ(again.*field.integer, 12);
    }
}

TEST(EmitterFieldsTest, NumbersAsTheDialogShowsAndReadsThem)
{
    EXPECT_EQ(FormatFloat(2.1234567f), "2.12346");
    EXPECT_EQ(FormatFloat(4.0f), "4");
    EXPECT_EQ(FormatFloat(0.0f), "0");
    EXPECT_EQ(FormatFloat(1e-7f), "1e-07");
    struct Case {
        const char* text;
        float value;
    };
    for (const Case& c : {Case{"1.5", 1.5f}, Case{" 2.5abc", 2.5f}, Case{"+3", 3.0f}, Case{"", 0.0f},
                          Case{"x1", 0.0f}, Case{"-0.25", -0.25f}})
        EXPECT_EQ(ParseFloat(c.text), c.value) << c.text;
    // The 7 is character 256, so the parser sees blanks and gives 0.
    EXPECT_EQ(ParseFloat(std::string(255, ' ') + "7"), 0.0f); // past the first 255 characters
    EXPECT_EQ(ParseInteger("12.9"), 12);
    EXPECT_EQ(ParseInteger("-4"), -4);
    EXPECT_EQ(ParseInteger("abc"), 0);
    ASSERT_NE(FindEmitterField(IDC_PARTICLE_COUNT), nullptr);
    // A null `number` marks a field held as an integer; the emitter name has no entry in the
    // table.
    EXPECT_EQ(FindEmitterField(IDC_PARTICLE_COUNT)->number, nullptr);
    EXPECT_EQ(FindEmitterField(IDC_EMITTER_NAME), nullptr);
}

} // namespace
