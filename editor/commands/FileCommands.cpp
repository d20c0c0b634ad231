/*
 * Connects the file and save commands to their handlers. New opens a particle mesh from the start
 * folder, and the save commands are passed on to the editor core, the texture one only after a
 * Yes. The longest path saves a copy of the current object's material: it finds the object, asks
 * for a target, refuses a read-only file, writes through the core and then checks the result on
 * disk.
 */
#include "editor/commands/CommandGroups.h"
#include "editor/commands/Dravolinth2000View.h"
#include "editor/resources/Resource.h"

#include "editor/app/AutoFocusOff.h"
#include "editor/app/EditorCore.h"
#include "editor/app/EditorMessages.h"
#include "editor/app/SceneRecords.h"
#include "editor/app/StartFolder.h"
#include "editor/materials/MaterialFileBytes.h"
#include "editor/materials/MaterialText.h"
#include "editor/uv/ObjectWindow.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/WindowsForm.h"
#include "render/Material.h"

#include <string>

namespace {

constexpr unsigned kFileBoxStyle = MB_OK | MB_ICONEXCLAMATION;

// The default particle mesh from the program's folder, through the
// document's opening (which asks about unsaved changes first).
void OpenDefaultParticleMesh()
{
    if (CWinApp* app = AfxGetApp())
        app->OpenDocumentFile((g_startFolder + "\\def_part.msh").c_str());
}

// The current object's material written to a file the user names; a
// read-only target is refused and a failed write is reported.
void SaveMaterialCopyAs()
{
    const int row = g_objectWindow.currentRow;
    if (!SceneObjectTable.records || row < 0 || row >= SceneObjectTable.count)
        return;
    SceneObject& object = SceneObjectTable.records[row];
    // The runtime material supplies the suggested folder and the other material is what gets
    // written, so both must be there.
    if ((object.flags & kSceneHeaderRow) || !object.material || !object.runtimeMaterial)
        return;
    AutoFocusOff focus;
    const std::string name = object.runtimeMaterial->name;
    // Everything before the last backslash is the folder: a\b\c.mtl gives a\b, and a name without
    // a backslash gives an empty folder.
    const std::size_t slash = name.rfind('\\');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
    CFileDialog dialog(FALSE, ".mtl", nullptr, OFN_OVERWRITEPROMPT, "Material (*.mtl)|*.mtl||", nullptr);
    // The dialog holds only this pointer, so folder has to live until DoModal returns.
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    // The file dialog can change the process's current directory, so the game folder is made
    // current again before the file is written.
    SetCurrentDirectoryA(g_editorCore.gameFolder.c_str());
    const std::string path = dialog.GetPathName();
    if (EditorCore::IsFileReadOnly(path.c_str())) {
        ShowEditorBox("Material file \"" + PathAsOnDisk(path) + "\" is read-only. You should check-out it",
                      "Dravolinth2000", kFileBoxStyle);
        return;
    }
    g_editorCore.WriteMaterialFile(object.material, path.c_str());
    // The write is judged by reading the file back and comparing it with the text the material
    // should produce.
    if (ReadMaterialBytes(path) != WriteMaterialText(*object.material))
        ShowEditorBox("Material file \"" + PathAsOnDisk(path) + "\" could not be written", "Dravolinth2000",
                      kFileBoxStyle);
}

} // namespace

void MapFileCommands(CDravolinth2000View& view)
{
    view.AddCommand(ID_FILE_NEW, OpenDefaultParticleMesh);
    view.AddCommand(ID_SAVE_MATERIAL_COPY_AS, SaveMaterialCopyAs);
    // texture Save As: answered, and does nothing
    view.AddCommand(ID_TEXTURE_SAVE_AS, [] {});
    view.AddCommand(ID_SAVE_MATERIALS, [] { g_editorCore.SaveMaterials(); });
    view.AddCommand(ID_SAVE_TEXTURES, [] {
        if (ShowEditorBox("Do you want to save all changed textures?", "Save Textures Confirmation",
                          MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
            g_editorCore.SaveChangedTextures();
    });
    // The argument picks the target: 0 for a save, 1 for the clipboard.
    view.AddCommand(ID_SAVE_UV_LINES, [] { g_editorCore.SaveUvLines(0); });
    view.AddCommand(ID_UV_LINES_TO_CLIPBOARD, [] { g_editorCore.SaveUvLines(1); });
}
