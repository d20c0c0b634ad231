#include "editor/animation/AnimationDlg.h"

#include "editor/app/AutoFocusOff.h"
#include "editor/app/EditorCore.h"
#include "editor/app/EditorMessages.h"
#include "editor/app/FatalRefusal.h"
#include "editor/app/MeshCalls.h"
#include "effects/animation/AnimationManager.h"
#include "effects/animation/ClipCache.h"
#include "effects/animation/KeyframeAnimation.h"
#include "foundation/ChunkFile.h"
#include "foundation/FileStream.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/Wnd.h"
#include "platform/win32/CurrentDirectory.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/WindowsForm.h"
#include "render/Mesh.h"

#include <memory>
#include <optional>
#include <strings.h>

namespace {

constexpr char kSavedVersion[] = "1.2";

// The path up to its last backslash; empty without one.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Releases the animated object, then (with an animation loaded) every cached clip.
void ReleaseAnimation(EditorCore& core)
{
    if (core.animationManager && core.animationManager->HasContent())
        core.animationManager->ReleaseAll();
    if (core.animationLoaded)
        FreeAnimationClips();
}

// Every mesh object has exactly one clip object of its name; the first that
// has none or more than one is refused.
bool ClipFitsMesh(const AnimationClip& clip, const Mesh& mesh)
{
    for (int i = 0; i < mesh.GetObjectCount(); ++i) {
        int matches = 0;
        for (int j = 0; j < clip.GetObjectCount(); ++j)
            matches += strcasecmp(clip.GetObjectName(j), mesh.GetObjectName(i)) == 0;
        if (matches != 1)
            return false;
    }
    return true;
}

// A file on disk that is no chunk file at all (empty, cut inside its first
// chunk), which the reader would take as a clip without objects.
bool IsNoChunkFile(const char* path)
{
    return FileExists(path) && ChunkFile(path, kChunkFileRead).GetMode() != kChunkFileRead;
}

// The clip at the path, read afresh; null, with the message shown, when its
// file or pack record is damaged.
std::unique_ptr<KeyframeAnimation> ReadClipReportingRefusal(const char* path)
{
    std::unique_ptr<KeyframeAnimation> clip;
    std::optional<std::string> refusal;
    if (IsNoChunkFile(path))
        refusal = InvalidAnimationFormatText(path);
    else
        refusal = RunRefusingFatalErrors([&] { clip = MakeAnimationClip(path, 0); });
    if (!refusal && !clip->GetRefusal().empty())
        refusal = clip->GetRefusal();
    if (!refusal)
        return clip;
    ShowEditorError(*refusal);
    return nullptr;
}

void ShowMismatch(const EditorCore& core)
{
    const std::string text = "Animation <" + PathAsOnDisk(core.animationClip->GetString(0)) + "> \nis not for mesh <" +
                             PathAsOnDisk(core.mesh->GetPath()) + ">";
    CWnd* main = AfxGetMainWnd();
    MessageBoxA(main ? main->GetSafeHwnd() : nullptr, text.c_str(), "Animation file error",
                MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
}

// Plays the attached clip on the mesh; false, with the manager's message shown
// and the manager emptied, when the clip names an object twice or names a
// parent that is none of its objects.
bool StartAnimation(EditorCore& core)
{
    AnimationClip* clip = core.animationClip;
    const std::optional<std::string> refusal =
        RunRefusingFatalErrors([&] { core.animationManager->Init(0.0f, 1, &clip, &core.mesh, 1, 1); });
    if (!refusal)
        return true;
    core.animationManager->ReleaseAll();
    ShowEditorError(*refusal);
    return false;
}

} // namespace

bool EditorCore::AttachAnimation(const char* path)
{
    if (!mesh || !animationManager)
        return false;
    meshReady = 0;
    // A damaged file leaves the attached animation as it was.
    std::unique_ptr<KeyframeAnimation> clip = ReadClipReportingRefusal(path);
    if (!clip) {
        meshReady = 1;
        return false;
    }
    ReleaseAnimation(*this);
    animationClip = CacheAnimationClip(std::move(clip));
    bool attached = ClipFitsMesh(*animationClip, *mesh);
    if (attached)
        attached = StartAnimation(*this);
    else
        ShowMismatch(*this);
    if (attached) {
        animationLength = animationManager->GetShortestClipLength();
        UpdateFunctionWindowAnimationTime();
        g_animationDlg.FillTree();
    } else {
        // The refused clip is read again next time, and the dialog lets go of
        // the clip it was editing (freed above).
        FreeAnimationClips();
        animationClip = nullptr;
        g_animationDlg.FillTree();
    }
    animationLoaded = attached;
    meshReady = 1;
    return attached;
}

bool CAnimationDlg::ConfirmDropClip()
{
    if (!clip || !clipChanged)
        return true;
    const std::string text =
        "Do you want to save the changes to the animation \"" + PathAsOnDisk(clip->GetString(0)) + "\"?";
    switch (MessageBoxA(GetSafeHwnd(), text.c_str(), "Dravolinth2000", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return WriteClip(clip->GetString(0), "Dravolinth");
    case IDNO: return true;
    default: return false;
    }
}

void CAnimationDlg::OnOpenAnimation()
{
    EditorCore& core = g_editorCore;
    if (!core.mesh || !ConfirmDropClip())
        return;
    {
        AutoFocusOff focus;
        CFileDialog dialog(TRUE, ".ani", nullptr, OFN_FILEMUSTEXIST, "Animation files (*.ani)|*.ani||", this);
        const std::string start = lastAnimationFolder.empty() ? core.lastMeshFolder : lastAnimationFolder;
        dialog.m_ofn.lpstrInitialDir = start.c_str();
        if (dialog.DoModal() == IDOK) {
            SetCurrentDirectoryA(core.oneDirectory ? core.meshFolder.c_str() : core.gameFolder.c_str());
            const std::string path = dialog.GetPathName();
            lastAnimationFolder = FolderOf(path);
            core.AttachAnimation(path.c_str());
        }
    }
    SetCurrentDirectoryA(core.gameFolder.c_str());
}

void CAnimationDlg::OnSaveAnimation()
{
    if (clip)
        WriteClip(clip->GetString(0), "Dravolinth");
}

void CAnimationDlg::OnSaveAnimationAs()
{
    if (!clip)
        return;
    EditorCore& core = g_editorCore;
    AutoFocusOff focus;
    CFileDialog dialog(FALSE, ".ani", nullptr, OFN_OVERWRITEPROMPT, "Animation (*.ani)|*.ani||", this);
    const std::string start = FolderOf(clip->GetString(0));
    dialog.m_ofn.lpstrInitialDir = start.c_str();
    if (dialog.DoModal() != IDOK)
        return;
    SetCurrentDirectoryA(core.gameFolder.c_str());
    const std::string path = dialog.GetPathName();
    if (!WriteClip(path, "Dravolinth 2000"))
        return;
    core.AttachAnimation(path.c_str());
    lastAnimationFolder = FolderOf(path);
}

bool CAnimationDlg::WriteClip(const std::string& givenPath, const char* readOnlyCaption)
{
    // as the disk names it: the box below and the writer's log line name it so
    const std::string path = PathAsOnDisk(givenPath);
    if (EditorCore::IsFileReadOnly(path.c_str())) {
        MessageBoxA(GetSafeHwnd(), "File is Read-only", readOnlyCaption, MB_ICONEXCLAMATION);
        return false;
    }
    if (!ValidateSoundEvents())
        return false;
    clip->AddSystemString(kSavedVersion);
    std::string failure;
    if (clip->Save(path.c_str(), &failure)) {
        clipChanged = false;
        return true;
    }
    // The old file stays as it was.
    const std::string text = "Can't save animation to file " + path + ": " + failure;
    MessageBoxA(GetSafeHwnd(), text.c_str(), "Error", MB_ICONSTOP);
    return false;
}

bool CAnimationDlg::ValidateSoundEvents()
{
    for (int i = 0; clip && i < clip->GetSoundEventCount(); ++i) {
        const SoundTrackEvent& event = *clip->GetSoundEvent(i);
        if (event.kind == 1 && event.parameter1 > event.parameter2) {
            MessageBoxA(GetSafeHwnd(), "Falloff is smaller than Range !", "Dravolinth", MB_ICONEXCLAMATION);
            return false;
        }
    }
    return true;
}

void CAnimationDlg::OnCloseAnimation()
{
    if (!ConfirmDropClip())
        return;
    EditorCore& core = g_editorCore;
    ReleaseAnimation(core);
    core.animationLoaded = 0;
    core.animationClip = nullptr;
    FillTree();
}
