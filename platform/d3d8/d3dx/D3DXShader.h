#pragma once
#include "platform/d3d8/Types.h"
#include "platform/d3d8/d3dx/D3DXBuffer.h"

#include <string>

// Shader tokens: the version token opens a shader function, the end token closes it.
constexpr DWORD D3DVS_VERSION(DWORD major, DWORD minor)
{
    return 0xFFFE0000u | (major << 8) | minor;
}
constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor)
{
    return 0xFFFF0000u | (major << 8) | minor;
}
constexpr DWORD D3DVS_END()
{
    return 0x0000FFFFu;
}
constexpr DWORD D3DPS_END()
{
    return 0x0000FFFFu;
}

// Assembles shader text of `length` bytes (a NUL ends it earlier). The text
// must open with a version instruction, vs.1.0, vs.1.1 or ps.1.0 to ps.1.4,
// after blanks and comments (";" or "//" to the end of the line). The
// backends draw with the fixed pipeline, so the function holds the version
// token and the end token; the instructions are not translated.
// Bad text: E_FAIL, no compiled buffer, and an error buffer (when asked for)
// with a NUL-terminated message naming the line. `constants` gets null.
HRESULT D3DXAssembleShader(const void* source, UINT length, DWORD flags, ID3DXBuffer** constants,
                           ID3DXBuffer** compiled, ID3DXBuffer** errors);
