#pragma once
#include "editor/browse/BrowseFileList.h"
#include "editor/browse/ThumbnailCache.h"
#include "editor/browse/ThumbnailLoader.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class Material;
struct MaterialRecord;
struct NMUPDOWN;
struct ParticleAttachment;
struct TextureEntry;

// Browse modes besides 0 to 3 (a map slot) and 4 + s (a texture of stage s).
enum : std::int32_t {
    kBrowseMaterial = -1,
    kBrowseParticleSystem = -2,
    kBrowseParticleName = -3,
    kBrowseStageTexture = 4,
};

// The attachment whose system the emitter window has selected; null when none.
ParticleAttachment* SelectedAttachment();

// The "Browse Images" tool window: picks one .tga, .mtl or .psf file of the
// game's folders for a map slot or stage texture of the current material,
// for the current and selected objects, or for a particle attachment.
class CBrowseImagesWindow : public CDialog {
public:
    CBrowseImagesWindow();
    ~CBrowseImagesWindow() override;

    // Shows the window for one purpose (see the modes above); `index` is the
    // stage texture's number in the stage modes, else -1.
    void OpenForMode(std::int32_t mode, std::int32_t index);
    // Hides the window and gives back what opening took.
    void CloseWindow();

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnChildNotify(UINT id, int code, NMHDR* header, LRESULT* result) override;
    void OnDrawItem(int id, DRAWITEMSTRUCT* item) override;
    void OnMeasureItem(int id, MEASUREITEMSTRUCT* item) override;
    void OnDestroy() override;

    bool FillFolderTree(HTREEITEM parent, const std::string& folder);
    std::string GetTreeItemPath(HTREEITEM item) const;
    void OnTreeSelChanged();
    void FillFileList(const std::string& folder);
    void OnListSelChange();
    void OnThumbnailsCheck();
    void UpdateLayout();
    void OnWidthSpin(NMUPDOWN* change);
    void OnHeightSpin(NMUPDOWN* change);
    void OnLock();
    void OnListDblClk();
    void OnStopAll();
    void OnCreateNew();
    void OnCopy();
    void OnPasteAs();
    void OnMaterialsFromTextures();
    // The height follows the width while "lock" is on.
    void ApplyLockRule(int widthStep);

    // Takes the pictures the workers have sampled into their rows.
    void DeliverThumbnails();
    ThumbnailLoader& Loader() { return *loader_; }
    bool IsParticleMode() const { return browseMode <= kBrowseParticleSystem; }
    // The picture the preview area shows, kept until the next selection.
    const ThumbnailPicture& PreviewPicture() const { return preview_; }

    BrowseFileList files;
    std::int32_t entryCount = 0;
    std::string nameAtOpening;
    std::string currentFolder;
    std::int32_t thumbnailHeight = 1;
    std::int32_t textLineHeight = 27;
    std::int32_t browseMode = 0;
    std::string extension;
    CImageList folderImages;
    std::uint32_t savedAutoFocus = 0;
    TextureEntry* targetEntry = nullptr;
    std::uint8_t liveChangeApplied = 0;
    std::int32_t stageTextureIndex = -1;
    std::string copySource;
    std::string rootFolder;
    std::uint8_t noThumbnails = 0;
    std::int32_t previewAtOpening = 0;
    std::uint8_t rootItemShown = 0;

    CStatic listCaption;
    CTreeCtrl folderTree;
    CListBox fileList;
    CButton toolsFrame;
    CStatic materialIcon, imageIcon, particleIcon;
    CStatic widthLabel, heightLabel, depthLabel, nameLabel;
    CEdit widthEdit, heightEdit, nameEdit;
    CSpinButtonCtrl widthSpin, heightSpin;
    CButton lockCheck;
    CComboBox depthList;
    CButton copyButton, pasteButton, materialsButton, createButton, stopButton, restartButton;
    CButton thumbnailsCheck, previewCheck, okButton, cancelButton;
    CStatic separator;
    CButton previewArea;

private:
    // The entry of the selected row; -1 when none.
    int SelectedEntry() const;
    std::string ChosenTextureName(int entry) const;
    std::string ChosenParticleName(int entry) const;
    std::string ChosenMaterialPath(int entry) const;
    // The name the material assignment loads the chosen material by.
    std::string AssignedMaterialName(int entry) const;
    Material* LoadChosenMaterial(int entry) const;
    // False when the system's unsaved changes are kept.
    bool SetAttachmentSystem(const std::string& name, bool selectFirstEmitter);
    // False, with an error box naming the file, when the entry's image does
    // not read: the slot keeps its texture.
    bool IsImageReadable(int entry) const;
    void ApplyImage(int entry);
    // A stage texture opened by "Insert ..." counts once on its stage, while
    // the stage has room for it.
    void CountChosenStageTexture();
    void ShowMaterialOnCurrentObject(int entry);
    void TakeBackShownMaterial();
    // With a mesh below the brushes folder: the chosen material is copied
    // into the same subfolder of the material folder, which becomes current.
    void CopyIntoBrushesFolder(int entry);
    // False, with nothing changed, when the edits of a material that the
    // assignment drops were to be saved and were not.
    bool AssignMaterial(int entry);
    void OnButton(UINT id);
    TextureEntry* FindTargetEntry(std::int32_t mode, std::int32_t index) const;
    void ShowControls(std::span<const int> ids, int command);
    void OpenImageMode(TextureEntry* target);
    void OpenMaterialMode();
    void OpenParticleMode();
    void SetModeTexts(const char* title, const char* listText, const char* createText, const char* frameText);
    bool ThumbnailsDrawn() const;
    int RowHeight() const { return textLineHeight + thumbnailHeight; }
    // Forgets the pictures asked for so far: none of them reaches a row.
    void DropThumbnailWork();
    void RequestThumbnails(int first, int last);
    void RequestVisibleThumbnails(int around);
    void ApplyThumbnail(int entry, const ThumbnailPicture& picture);
    void ShowPreview(const ThumbnailPicture& picture);
    void DrawPreview(CDC& dc, const RECT& area) const;

    std::uint64_t generation_ = 0; // of the last fill
    ThumbnailCache cache_;
    std::unique_ptr<ThumbnailLoader> loader_;
    std::shared_ptr<CBrowseImagesWindow*> self_; // posted deliveries reach the window through it
    ThumbnailPicture preview_;
    std::string previewName_;
    int previewEntry_ = -1;
    bool clearingTree_ = false;
    bool particleApplied_ = false; // a double-click put a system on the attachment
    MaterialRecord* targetMaterial_ = nullptr; // the record of the target entry
    std::string triedName_; // what this window last put into the target entry
    std::vector<std::string> treePath_; // real folders being filled, against link loops
};

extern CBrowseImagesWindow g_browseImagesWindow;
