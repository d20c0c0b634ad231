#pragma once
#include <cstdint>

class CBitmap;
class CWnd;
struct EmitterRecord;

// The clipboard's picture into the texture being edited: a CF_DIB (its
// colour table decides "Automatic") into the current emitter's texture
// while the particle emitter dialog shows, else into the current texture;
// a CF_BITMAP into the current texture's colours. Anything unreadable ends
// quietly; the clipboard is opened for the owner and closed again.
void PasteClipboardPicture(CWnd* owner);

// The picture into the emitter's particle texture (colours, or alpha by the
// clipboard mode), then the emitter restarts. A texture that does not load
// or whose size is not the picture's is left alone; false then.
bool PasteIntoEmitterTexture(EmitterRecord& emitter, const CBitmap& picture, bool hasColourTable, int clipboardMode);
