#include "editor/app/Dravolinth2000Doc.h"

#include "editor/animation/AnimationDlg.h"
#include "editor/app/AutoFocusOff.h"
#include "editor/app/EditorCore.h"
#include "editor/app/EditorMessages.h"
#include "editor/app/MeshCalls.h"
#include "editor/particles/AdvancedEmitDlg.h"
#include "editor/particles/ParticleSystemFile.h"
#include "platform/mfc/CommandIds.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/WindowsForm.h"

#include <string>

namespace {

constexpr const char* kMeshFilter = "Mesh files (*.msh)|*.msh||";

bool Ask(const char* text, const char* caption)
{
    return ShowEditorBox(text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool AnythingChanged()
{
    return g_editorCore.meshChanged || g_editorCore.texturesChanged || g_editorCore.materialsChanged ||
           AnyParticleSystemChanged() || (g_animationDlg.clip && g_animationDlg.clipChanged);
}

// The folder part of a path, up to its last backslash.
std::string FolderOf(const char* path)
{
    std::string folder = path;
    const size_t slash = folder.find_last_of('\\');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

} // namespace

CDravolinth2000Doc::CDravolinth2000Doc()
{
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    MapCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
}

BOOL CDravolinth2000Doc::OnNewDocument()
{
    return CDocument::OnNewDocument();
}

BOOL CDravolinth2000Doc::OnOpenDocument(const char* path)
{
    const std::string windowsPath = WindowsFormOf(path);
    const bool opened = g_editorCore.OpenFile(windowsPath.c_str());
    SetTitle(opened ? PathAsOnDisk(windowsPath).c_str() : "<Error opening file>");
    return TRUE;
}

void CDravolinth2000Doc::SetPathName(const char* path, BOOL)
{
    const std::string title = GetTitle();
    CDocument::SetPathName(path, FALSE);
    SetTitle(title.c_str());
}

BOOL CDravolinth2000Doc::SaveModified()
{
    // an image or material tried in the browse window is not saved with the rest
    CancelBrowseWindow();
    // the animation and the particle systems go with the mesh: their changes are asked for first
    if (!g_animationDlg.ConfirmDropClip() || !g_advancedEmitDlg.ConfirmDropSystems())
        return FALSE;
    EditorCore& core = g_editorCore;
    // a save that was wanted and not done (a read-only file, a full disk)
    // keeps the mesh open: closing or opening another would drop the
    // changes; without a mesh there is nothing to save, and nothing to keep
    if (core.meshChanged && core.noSaveMesh == 0
        && Ask("Model has been changed !! Do you want\nto save changes ?", "Save File Confirmation") && core.mesh
        && !core.SaveMesh(nullptr))
        return FALSE;
    if (core.texturesChanged && Ask("Do you want to save all changed textures?", "Save Textures Confirmation")
        && !core.SaveChangedTextures())
        return FALSE;
    if (core.materialsChanged && Ask("Do you want to save all changed materials?", "Save Materials Confirmation")
        && !core.SaveMaterials())
        return FALSE;
    return CDocument::SaveModified();
}

void CDravolinth2000Doc::OnFileOpen()
{
    CFileDialog dialog(TRUE, ".msh", nullptr, OFN_FILEMUSTEXIST, kMeshFilter, nullptr);
    dialog.m_ofn.lpstrInitialDir = g_editorCore.lastMeshFolder.c_str();
    {
        // off only while the dialog runs: the opening ends a shown browse
        // window, which puts back the flag as it found it
        AutoFocusOff focus;
        if (dialog.DoModal() != IDOK)
            return;
    }
    SetCurrentDirectoryA(g_editorCore.gameFolder.c_str());
    // unsaved UV work and material edits are not dropped without a question
    if (AnythingChanged() && !SaveModified())
        return;
    const std::string path = dialog.GetPathName();
    OnOpenDocument(path.c_str());
}

void CDravolinth2000Doc::OnFileSave()
{
    if (Ask("Are you sure you want\nto save MSH file ?", "Save File Confirmation"))
        g_editorCore.SaveMesh(nullptr);
}

void CDravolinth2000Doc::OnFileSaveAs()
{
    if (!g_editorCore.mesh)
        return;
    AutoFocusOff focus;
    CFileDialog dialog(FALSE, ".msh", nullptr, OFN_OVERWRITEPROMPT, kMeshFilter, nullptr);
    const std::string folder = FolderOf(g_editorCore.meshPath);
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    SetCurrentDirectoryA(g_editorCore.gameFolder.c_str());
    const std::string path = dialog.GetPathName();
    g_editorCore.SaveMesh(path.c_str());
}
