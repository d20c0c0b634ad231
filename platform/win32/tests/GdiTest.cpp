/*
 * Checks that a font handle gives back the description it was created from until it is deleted,
 * reading it through GetObjectA, which returns the bytes it wrote, or 0 for a handle that is no
 * font.
 */
#include "platform/win32/Gdi.h"

#include <gtest/gtest.h>

#include <string>

TEST(Gdi, FontKeepsItsDescriptionUntilDeleted)
{
    HFONT font = CreateFontA(16, 10, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    ASSERT_NE(font, nullptr);
    // Without a buffer the call only tells how many bytes a full description takes.
    EXPECT_EQ(GetObjectA(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTA)));
    LOGFONTA f;
    ASSERT_EQ(GetObjectA(font, sizeof f, &f), static_cast<int>(sizeof f));
    EXPECT_EQ(f.lfHeight, 16);
    EXPECT_EQ(f.lfWidth, 10);
    EXPECT_EQ(f.lfWeight, FW_NORMAL);
    EXPECT_EQ(f.lfItalic, 0);
    EXPECT_EQ(f.lfCharSet, ANSI_CHARSET);
    EXPECT_STREQ(f.lfFaceName, "Arial");

    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GetObjectA(font, sizeof f, &f), 0);
    EXPECT_FALSE(DeleteObject(font));
}

TEST(Gdi, LongFaceNamesAreCutAndShortBuffersGetWhatFits)
{
    // Longer than the face name field: LF_FACESIZE is 32, so 31 characters and the closing NUL
    // remain.
    const std::string longName(40, 'x');
    HFONT a = CreateFontA(-12, 0, 0, 0, FW_BOLD, 1, 0, 0, 0, 0, 0, 0, 0, longName.c_str());
    LOGFONTA f;
    ASSERT_EQ(GetObjectA(a, sizeof f, &f), static_cast<int>(sizeof f));
    EXPECT_EQ(std::string(f.lfFaceName), longName.substr(0, LF_FACESIZE - 1));
    EXPECT_EQ(f.lfItalic, 1);

    // lfHeight is the first member of LOGFONTA, so four bytes of room receive just the height.
    LONG height = 0;
    EXPECT_EQ(GetObjectA(a, sizeof height, &height), static_cast<int>(sizeof height));
    EXPECT_EQ(height, -12);
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    int notAFont = 0;
    EXPECT_EQ(GetObjectA(&notAFont, sizeof f, &f), 0);
    EXPECT_FALSE(DeleteObject(&notAFont));
    DeleteObject(a);
}
