#include "editor/uv/TextureWindow.h"

#include "editor/app/EditorCore.h"
#include "editor/clipboard/ClipboardPaste.h"
#include "platform/mfc/Clipboard.h"

void CTextureWindow::OnDrawClipboard()
{
    // Our own copies are told by their owner, so a notice that came before
    // the ignore flag was set, or came twice, neither pastes them nor leaves
    // the flag to swallow the next picture.
    const bool ownCopy = IsClipboardOwnCopy();
    ignoreNextClipboardChange = 0;
    if (!ownCopy && g_editorCore.IsAutoClipboard())
        PasteClipboardPicture(this);
    if (CWnd* next = CWnd::FromHandle(nextClipboardViewer))
        next->OnDrawClipboard();
}

void CTextureWindow::OnChangeCbChain(HWND removed, HWND next)
{
    if (nextClipboardViewer == removed)
        nextClipboardViewer = next;
    else if (CWnd* following = CWnd::FromHandle(nextClipboardViewer))
        following->OnChangeCbChain(removed, next);
}
