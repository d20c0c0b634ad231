/*
 * Switches a device to drawing blended, textured text and undoes that when the object is
 * destroyed. Construction walks a table of wanted values, noting the old value of each state it
 * changes, then saves the current bindings before installing its own stream and vertex format.
 * Destruction replays the notes and puts the saved bindings back. The device must outlive the
 * object, and objects that overlap on one device must be destroyed in reverse order of creation.
 */
#include "platform/d3d8/d3dx/TextDrawStates.h"

#include "platform/d3d8/Device.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VertexBuffer.h"

namespace {
// Marks an entry as a render state; other values are texture stage numbers, so one table and one
// list can hold both kinds.
constexpr DWORD kRenderStateStage = 0xFFFFFFFF;

struct StateValue {
    DWORD stage;
    DWORD type;
    DWORD value;
};

// With a white texel of alpha 0.5 and an opaque vertex colour, modulate and the two blend factors
// give half the vertex colour and half the background. Disabling stage 1 ends the texture cascade
// after stage 0.
constexpr StateValue kTextStates[] = {
    {kRenderStateStage, D3DRS_ZENABLE, D3DZB_FALSE},
    {kRenderStateStage, D3DRS_ZWRITEENABLE, FALSE},
    {kRenderStateStage, D3DRS_ALPHABLENDENABLE, TRUE},
    {kRenderStateStage, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {kRenderStateStage, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {kRenderStateStage, D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {kRenderStateStage, D3DRS_ALPHATESTENABLE, FALSE},
    {kRenderStateStage, D3DRS_CULLMODE, D3DCULL_NONE},
    {kRenderStateStage, D3DRS_FILLMODE, D3DFILL_SOLID},
    {kRenderStateStage, D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {kRenderStateStage, D3DRS_STENCILENABLE, FALSE},
    {kRenderStateStage, D3DRS_FOGENABLE, FALSE},
    {kRenderStateStage, D3DRS_SPECULARENABLE, FALSE},
    {kRenderStateStage, D3DRS_COLORWRITEENABLE, 0xF},
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE},
    {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_TEXCOORDINDEX, 0},
    {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {0, D3DTSS_MINFILTER, D3DTEXF_POINT},
    {0, D3DTSS_MAGFILTER, D3DTEXF_POINT},
    {0, D3DTSS_MIPFILTER, D3DTEXF_NONE},
    {0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP},
    {0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};

HRESULT GetState(IDirect3DDevice8& device, DWORD stage, DWORD type, DWORD& value)
{
    return stage == kRenderStateStage
        ? device.GetRenderState(static_cast<D3DRENDERSTATETYPE>(type), &value)
        : device.GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &value);
}

void PutState(IDirect3DDevice8& device, DWORD stage, DWORD type, DWORD value)
{
    if (stage == kRenderStateStage)
        device.SetRenderState(static_cast<D3DRENDERSTATETYPE>(type), value);
    else
        device.SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), value);
}
}

TextDrawStates::TextDrawStates(IDirect3DDevice8& device, IDirect3DVertexBuffer8* vertices, UINT stride, DWORD fvf)
    : device_(device)
{
    for (const StateValue& s : kTextStates)
        Set(s.stage, s.type, s.value);
    // GetTexture and GetStreamSource add a reference to what they return, which keeps the old
    // objects alive until the destructor releases them. The stream has to be read before the new
    // one is set.
    device_.GetTexture(0, &texture_);
    device_.GetStreamSource(0, &stream_, &stride_);
    device_.GetVertexShader(&vertexShader_);
    device_.SetStreamSource(0, vertices, stride);
    device_.SetVertexShader(fvf);
}

TextDrawStates::~TextDrawStates()
{
    for (auto it = changed_.rbegin(); it != changed_.rend(); ++it)
        PutState(device_, it->stage, it->type, it->value);
    // The constructor binds no texture itself; this undoes whatever was bound to stage 0 for
    // drawing in the meantime.
    device_.SetTexture(0, texture_);
    device_.SetStreamSource(0, stream_, stride_);
    if (vertexShader_ != 0) // a device that never had a shader cannot be given "none" again
        device_.SetVertexShader(vertexShader_);
    SafeRelease(texture_);
    SafeRelease(stream_);
}

// Only states that differ are sent, and only those are put back.
void TextDrawStates::Set(DWORD stage, DWORD type, DWORD value)
{
    DWORD before = 0;
    // A state that cannot be read is left alone, since there would be no old value to put back.
    if (FAILED(GetState(device_, stage, type, before)) || before == value)
        return;
    PutState(device_, stage, type, value);
    changed_.push_back({stage, type, before});
}
