#pragma once
#include "platform/d3d8/Types.h"

#include <vector>

class IDirect3DDevice8;
class IDirect3DBaseTexture8;
class IDirect3DVertexBuffer8;

// The device states text drawing needs (alpha-blended, untextured stage 1,
// no depth, stencil, fog or culling, point-sampled clamped stage 0 that
// modulates the texture by the vertex colour), set for the lifetime of the
// object; the destructor puts back every state, the stage-0 texture, stream 0
// and the vertex shader as they were.
class TextDrawStates {
public:
    TextDrawStates(IDirect3DDevice8& device, IDirect3DVertexBuffer8* vertices, UINT stride, DWORD fvf);
    ~TextDrawStates();
    TextDrawStates(const TextDrawStates&) = delete;
    TextDrawStates& operator=(const TextDrawStates&) = delete;

private:
    struct Changed {
        DWORD stage; // kRenderStateStage for a render state
        DWORD type;
        DWORD value; // the value before
    };

    void Set(DWORD stage, DWORD type, DWORD value);

    IDirect3DDevice8& device_;
    std::vector<Changed> changed_;
    IDirect3DBaseTexture8* texture_ = nullptr;
    IDirect3DVertexBuffer8* stream_ = nullptr;
    UINT stride_ = 0;
    DWORD vertexShader_ = 0;
};
