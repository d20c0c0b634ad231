#pragma once
#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"

#include <cstdint>
#include <string>

class KeyframeAnimation;

// The modeless "Animation" tool dialog: a tree of the particle and sound
// events of the clip attached to the mesh, a detail panel that edits the
// selected event in the clip the preview plays, and the buttons that open,
// save and close the animation file.
class CAnimationDlg : public CDialog {
public:
    CAnimationDlg();

    // Takes over the editor core's clip and rebuilds tree, combo box,
    // caption and detail panel.
    void FillTree();
    void UpdateDetailPanel();
    // Sets the three row flags for the row.
    void ClassifyItem(HTREEITEM item);
    void RefreshItemText(HTREEITEM item);
    void ApplyPanelToEvent();
    // A typed time that is no finite float is refused with a box; any other
    // goes into the event.
    void OnTimeChanged();
    // The index of the event with the tag; -1 when none has it.
    int FindParticleEvent(std::uint32_t tag) const;
    int FindSoundEvent(std::uint32_t tag) const;

    void OnInsert();
    void OnRemove();
    void OnBrowse();
    void OnUseAnimationTime();
    void OnRescale();

    // The animation file (AnimationFiles.cpp).
    void OnOpenAnimation();
    void OnSaveAnimation();
    void OnSaveAnimationAs();
    void OnCloseAnimation();
    // False, after saying why, when a 3D sound's range exceeds its falloff.
    bool ValidateSoundEvents();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override {}
    void OnCancel() override {}

    CComboBox particleCombo;
    CTreeCtrl tree;
    HTREEITEM soundsNode = nullptr;
    HTREEITEM particlesNode = nullptr;
    bool particleRow = false;
    bool soundRow = false;
    bool eventRow = false;
    bool updating = false;
    std::string lastAnimationFolder;
    std::string lastSoundFolder;
    KeyframeAnimation* clip = nullptr;
    // Set by every event edit of the clip, cleared when it is saved or
    // another clip is taken over.
    bool clipChanged = false;
    // Asks whether to save the changed clip before it is dropped: false
    // (keep it) for Cancel or a save that failed.
    bool ConfirmDropClip();

private:
    void AddEventRows(HTREEITEM node, int count);
    void ShowPanel();
    void ShowParticleEvent();
    void ShowSoundEvent();
    void ShowSoundLabels(bool threeD);
    void ApplyToParticleEvent(const std::string& fileName);
    void ApplyToSoundEvent(const std::string& fileName);
    void InsertParticleEvent();
    void InsertSoundEvent();
    // Adds the row of the tag under the node, sorts the node and selects the row.
    void AddSelectedRow(HTREEITEM node, std::int32_t tag);
    void BrowseForSound();
    // Writes the clip to the path after the read-only and sound checks; false
    // when nothing was written.
    bool WriteClip(const std::string& path, const char* readOnlyCaption);
};

extern CAnimationDlg g_animationDlg;
