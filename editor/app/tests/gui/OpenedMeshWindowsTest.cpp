// What the tool windows show once the editor has started on the sample
// game's crate, and after another mesh is opened over it.
#include "editor/app/tests/gui/EditorStartFixture.h"

#include "editor/app/SceneRecords.h"
#include "editor/materials/MaterialWindow.h"
#include "editor/materials/ShaderWindow.h"
#include "editor/particles/EmitterWindow.h"
#include "editor/resources/Resource.h"
#include "editor/uv/ObjectWindow.h"
#include "editor/uv/ProjectionWindow.h"
#include "editor/uv/TextureWindow.h"
#include "editor/view3d/FunctionWindow.h"
#include "editor/view3d/View3DWindow.h"
#include "platform/mfc/DC.h"
#include "platform/win32/Window.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <string>

namespace {

class OpenedMeshWindowsTest : public SampleGameStartTest {
protected:
    void SetUp() override
    {
        SampleGameStartTest::SetUp();
        ASSERT_TRUE(StartOnTheCrate());
    }

    static QImage GrabOpenedWindow(CWnd& window)
    {
        QApplication::processEvents();
        return window.GetWidget()->grab().toImage();
    }
    static COLORREF OpenedWindowPixel(const QImage& image, int x, int y)
    {
        return FromQColor(QColor(image.pixel(x, y)));
    }
    static int PixelsInRow(const QImage& image, int y, COLORREF colour)
    {
        int count = 0;
        for (int x = 0; x < image.width(); ++x)
            count += OpenedWindowPixel(image, x, y) == colour;
        return count;
    }
};

TEST_F(OpenedMeshWindowsTest, TheFirstObjectIsShownInTheProjectionTextureAndMaterialWindows)
{
    const int current = g_objectWindow.currentRow;
    ASSERT_EQ(current, 1);
    const SceneObject& crate = SceneObjectTable.records[current];
    EXPECT_EQ(crate.name, "crate");
    ASSERT_EQ(crate.projectionCount, 6);
    EXPECT_EQ(g_materialWindow.material, crate.material);
    EXPECT_TRUE(g_materialWindow.IsWindowEnabled());
    EXPECT_TRUE(HasCurrentMaterial());

    // Six thumbnails: five mapped sides, then the unmapped one with only its
    // triangle count; the menu colour below them.
    const QImage projections = GrabOpenedWindow(g_projectionWindow);
    ASSERT_GT(projections.height(), 6 * 130 + 10);
    EXPECT_GT(PixelsInRow(projections, 64, g_projectionWindow.slinecolor), 0);
    EXPECT_GT(PixelsInRow(projections, 4 * 130 + 64, g_projectionWindow.slinecolor), 0);
    EXPECT_EQ(PixelsInRow(projections, 5 * 130 + 64, g_projectionWindow.slinecolor), 0);
    EXPECT_EQ(OpenedWindowPixel(projections, 80, 5 * 130 + 64), g_projectionWindow.bgcolor);
    EXPECT_EQ(OpenedWindowPixel(projections, 80, 6 * 130 + 10), GetSysColor(COLOR_MENU));

    // The 128 x 128 crate texture at the top-left corner with the crate's
    // wires over it: the sides' middle edge at u = 0.5 lies on column 63.
    const QImage texture = GrabOpenedWindow(g_textureWindow);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_NE(OpenedWindowPixel(texture, 100, 40), face);
    EXPECT_NE(OpenedWindowPixel(texture, 100, 40), g_textureWindow.linecolor);
    EXPECT_EQ(OpenedWindowPixel(texture, 63, 20), g_textureWindow.linecolor);
    EXPECT_EQ(OpenedWindowPixel(texture, 200, 40), face);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OpenedMeshWindowsTest, TheParticleSystemsWindowListsTheOpenedMeshsSystems)
{
    // The crate's one attachment point carries the fire system.
    ASSERT_EQ(AttachmentTable.count, 1);
    const int fireEmitters = AttachmentTable.records[0].emitterCount;
    ASSERT_GT(fireEmitters, 0);
    EXPECT_EQ(g_emitterWindow.rowCount, 1 + fireEmitters);
    EXPECT_EQ(g_emitterWindow.selectedSystem, 0);
    EXPECT_EQ(g_emitterWindow.selectedEmitter, 0);
    EXPECT_EQ(g_emitterWindow.selectedRow, 1);

    // The character's dummy is an attachment point without a system: the
    // crate's emitter rows and selection go.
    ASSERT_NE(app->OpenDocumentFile(WindowsForm(game / "Models" / "character.msh").c_str()), nullptr);
    ASSERT_EQ(AttachmentTable.count, 1);
    ASSERT_EQ(AttachmentTable.records[0].emitterCount, 0);
    EXPECT_EQ(g_emitterWindow.rowCount, 1);
    EXPECT_EQ(g_emitterWindow.selectedSystem, 0);
    EXPECT_EQ(g_emitterWindow.selectedEmitter, -1);
    EXPECT_EQ(g_emitterWindow.selectedRow, 0);
    EXPECT_TRUE(boxes.Shown().empty());
}

// The crate with the lid's material written by hand: its one stage selects
// no texture.
class TexturelessLidTest : public SampleGameStartTest {
protected:
    void SetUp() override
    {
        SampleGameStartTest::SetUp();
        WriteFileBytes(game / "Models" / "panel.mtl", "#Basic Material Properties\n{\n\tAMBIENT_INTENSITY = 1.00;\n"
                                                        "\tDIFFUSE_MAP = PROCEDURAL_SHADER;\n}\n\n#Procedural Shader\n"
                                                        "{\n\t#Stage01\n\t{\n\t\tTextureBlend = MODULATE;\n\t}\n}\n");
        ASSERT_TRUE(StartOnTheCrate());
    }
    // The Textures window's title once it has painted what it shows.
    static std::string TitleShown(const char* object)
    {
        for (int row = 0; row < SceneObjectTable.count; ++row)
            if (SceneObjectTable.records[row].name == object) {
                g_objectWindow.SelectObject(row);
                g_editorCore.SelectCurrentObject();
            }
        QWidget* window = g_textureWindow.GetWidget();
        window->grab();
        return window->windowTitle().toStdString();
    }
};

} // namespace

// The Textures window's title names what the window shows: the current
// texture, and its first title when it shows none.
TEST_F(TexturelessLidTest, TheTexturesWindowIsTitledByWhatItShows)
{
    EXPECT_EQ(TitleShown("crate"), "\"crate/crate\" <auto>");
    EXPECT_EQ(TitleShown("lid"), "Textures");
    EXPECT_FALSE(HasCurrentMaterial());
    EXPECT_EQ(TitleShown("crate"), "\"crate/crate\" <auto>");
}

// A file the mesh reader refuses leaves the editor without a mesh: no window
// goes on showing the crate, whose records are gone.
TEST_F(OpenedMeshWindowsTest, AFailedOpeningLeavesNoWindowShowingThePreviousMesh)
{
    ASSERT_EQ(g_emitterWindow.rowCount, 1 + AttachmentTable.records[0].emitterCount);
    const std::filesystem::path refused = game / "Models" / "refused.msh";
    WriteFileBytes(refused, "not a mesh at all");
    boxes.Answer(IDOK);
    ASSERT_NE(app->OpenDocumentFile(WindowsForm(refused).c_str()), nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    ASSERT_EQ(SceneObjectTable.count, 0);

    EXPECT_EQ(g_objectWindow.recordCount, 0);
    EXPECT_EQ(g_emitterWindow.rowCount, 0);
    EXPECT_FALSE(g_materialWindow.IsWindowEnabled());
    EXPECT_FALSE(g_shaderWindow.IsWindowEnabled());
    EXPECT_EQ(g_functionWindow.GetDlgItemText(IDC_FACE_COUNT), "0") << "face count";
    const QImage projections = GrabOpenedWindow(g_projectionWindow);
    EXPECT_EQ(OpenedWindowPixel(projections, 64, 64), GetSysColor(COLOR_MENU));
    // the preview's last picture is the background colour alone
    const FrontImage& preview = g_3dViewWindow.GetSafeHwnd()->front;
    ASSERT_GT(preview.width, 0);
    const std::size_t centre = static_cast<std::size_t>(preview.height / 2) * preview.width + preview.width / 2;
    EXPECT_EQ(preview.pixels.at(centre) & 0xFFFFFF, g_3dViewWindow.backgroundColour & 0xFFFFFF);
}
