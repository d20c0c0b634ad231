/*
 * Checks how the editor core cuts file paths down to the names it stores, builds paths from such
 * names again, and reads and sets a file's read-only state. The name tests only handle strings and
 * need no files; the read-only test works on real files in a temporary folder and compares their
 * mode bits.
 */
#include "editor/app/EditorCore.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

} // namespace

TEST(EditorPaths, RelativeNamesBelowAFolder)
{
    TempRegistry registry;
    struct Case {
        const char* path;
        const char* folder;
        bool oneDirectory;
        const char* expected;
    };
    // The folder's last part is looked for in any case and on any drive, and the last four
    // characters are dropped as the extension, so "ab" leaves nothing. Where that part does not
    // occur as a whole path part, the name starts at the ninth character for this folder:
    // "abcdefghijkl.tga" gives "ijkl".
    const Case cases[] = {
        {"C:\\game\\Textures\\walls\\brick.tga", "C:\\game\\Textures", false, "walls\\brick"},
        {"c:\\GAME\\textures\\walls\\brick.tga", "C:\\game\\Textures", false, "walls\\brick"},
        {"D:\\copy\\textures\\walls\\brick.tga", "C:\\game\\Textures", false, "walls\\brick"},
        {"C:\\game\\Textures\\brick.tga", "C:\\game\\Textures", true, "\\brick"},
        {"C:\\game\\Textures\\brick.tga", "C:\\game\\Textures", false, "brick"},
        {"C:\\game\\Textures\\walls\\brick.tga", "C:\\game\\Textures", true, "walls\\brick"},
        {"D:\\textures_old\\Textures\\a.tga", "C:\\game\\Textures", false, "a"},
        {"D:\\old_textures\\x\\a.tga", "C:\\game\\Textures", false, "extures\\x\\a"},
        {"abcdefghijkl.tga", "C:\\game\\Textures", false, "ijkl"},
        {"ab.tga", "C:\\game\\Textures", false, ""},
        {"C:\\game\\Textures\\ab", "C:\\game\\Textures", false, ""},
        {"C:\\game\\Textures\\", "C:\\game\\Textures", false, ""},
        {"", "C:\\game\\Textures", false, ""},
        {"", "", false, ""},
    };
    for (const Case& c : cases) {
        EditorCore core;
        core.textureFolder = c.folder;
        core.oneDirectory = c.oneDirectory;
        EXPECT_EQ(core.MakeTextureRelative(c.path), c.expected) << c.path << " in " << c.folder;
    }
}

TEST(EditorPaths, ParticleAndSoundNamesAndFilePaths)
{
    TempRegistry registry;
    EditorCore core;
    core.particleFolder = "C:\\game\\Particles";
    core.soundsFolder = "C:\\game\\Sounds";
    core.textureFolder = "C:\\game\\Textures";
    // With this set, a texture directly in its folder keeps a leading backslash; the particle name
    // below must not.
    core.oneDirectory = 1;
    EXPECT_EQ(core.MakeParticleRelative("C:\\game\\Particles\\fire.psf"), "fire") << "no one-directory rule";
    EXPECT_EQ(core.MakeSoundRelative("C:\\game\\Sounds\\fx\\boom.wav"), "fx\\boom");
    EXPECT_EQ(core.GetTextureFilePath("walls\\brick"), "C:\\game\\Textures\\walls\\brick.tga");
    EXPECT_EQ(core.GetParticleFilePath("fire"), "C:\\game\\Particles\\fire.psf");
}

TEST(EditorPaths, ReadOnlyAttribute)
{
    TempDir dir;
    EXPECT_FALSE(EditorCore::IsFileReadOnly("missing.mtl"));
    // Must not create the file either: one made read-only would answer true in the next check.
    EditorCore::SetFileReadOnly("missing.mtl", true);
    EXPECT_FALSE(EditorCore::IsFileReadOnly("missing.mtl"));

    WriteFileBytes("a.mtl", "x");
    chmod("a.mtl", 0444);
    EXPECT_TRUE(EditorCore::IsFileReadOnly("A.MTL")) << "no write bit counts, also for root";

    chmod("a.mtl", 0640);
    EXPECT_FALSE(EditorCore::IsFileReadOnly("a.mtl"));
    EditorCore::SetFileReadOnly("a.mtl", true);
    // Only the write bits go, 0640 to 0440; who may read stays the same.
    EXPECT_EQ(FileModeBits("a.mtl"), 0440u);
    EXPECT_TRUE(EditorCore::IsFileReadOnly("a.mtl"));
    // The write bits come back as far as the umask lets them: 0222 without 027 is 0200, and with
    // 0440 that makes 0640. The old mask is put back at once, since it holds for the whole
    // process.
    const mode_t mask = umask(027);
    EditorCore::SetFileReadOnly("a.mtl", false);
    umask(mask);
    EXPECT_EQ(FileModeBits("a.mtl"), 0640u);
}
