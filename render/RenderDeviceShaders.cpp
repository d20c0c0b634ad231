/*
 * Turns shader assembler text into device shaders and returns their handles as int, with -1 for
 * failure. The text comes from the source string or from a file, D3DXAssembleShader makes tokens
 * of it, and the device in g_renderDevice builds the shader from them. The token buffer lives just
 * for that step and is released whether or not the device accepts it.
 */
#include "render/RenderDeviceShaders.h"

#include "foundation/FileStream.h"
#include "platform/d3d8/Device.h"
#include "platform/d3d8/d3dx/D3DXShader.h"
#include "render/RenderDeviceState.h"

#include <string>
#include <string_view>

namespace {
// The text after "@", or the whole file the source names (read into
// fileText); false when the file cannot be opened.
bool ReadShaderText(const char* source, std::string& fileText, std::string_view& text)
{
    if (source[0] == '@') {
        text = source + 1;
        return true;
    }
    FileStream file(source, kFileRead);
    if (!file.IsOpen())
        return false;
    fileText.resize(file.GetSize());
    // The second resize cuts the buffer to the count Read returns, so a short read leaves no
    // trailing zeros for the assembler.
    fileText.resize(file.Read(fileText.data(), static_cast<std::uint32_t>(fileText.size())));
    // The view points into fileText, so the caller must keep that string alive and unchanged while
    // it uses text.
    text = fileText;
    return true;
}

// The assembled tokens, or null; assembler messages are dropped, as the layer logs nothing.
ID3DXBuffer* Assemble(const char* source, bool askForErrors)
{
    std::string fileText;
    std::string_view text;
    if (!ReadShaderText(source, fileText, text))
        return nullptr;
    ID3DXBuffer* compiled = nullptr;
    ID3DXBuffer* errors = nullptr;
    // The result code is not looked at: a failed assembly shows as a null buffer, which both
    // callers turn into -1.
    D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), 0, nullptr, &compiled,
                       askForErrors ? &errors : nullptr);
    SafeRelease(errors);
    return compiled;
}

DWORD VertexShaderUsage()
{
    // A mixed-mode device is treated like a software one, so its vertex shaders are created for
    // software processing.
    const DWORD software = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;
    return (g_renderDevice.vertexProcessing & software) ? DWORD{D3DUSAGE_SOFTWAREPROCESSING} : 0;
}
}

int rdCreateVertexShader(const char* source, const DWORD* declaration)
{
    IDirect3DDevice8* device = g_renderDevice.device;
    if (!device)
        return -1;
    DWORD handle = 0;
    if (!source)
        return SUCCEEDED(device->CreateVertexShader(declaration, nullptr, &handle, VertexShaderUsage()))
            ? static_cast<int>(handle)
            : -1;
    ID3DXBuffer* compiled = Assemble(source, true);
    if (!compiled)
        return -1;
    const HRESULT hr = device->CreateVertexShader(
        declaration, static_cast<const DWORD*>(compiled->GetBufferPointer()), &handle, VertexShaderUsage());
    compiled->Release();
    return SUCCEEDED(hr) ? static_cast<int>(handle) : -1;
}

int rdCreatePixelShader(const char* source)
{
    IDirect3DDevice8* device = g_renderDevice.device;
    if (!device || !source)
        return -1;
    ID3DXBuffer* compiled = Assemble(source, false);
    if (!compiled)
        return -1;
    DWORD handle = 0;
    const HRESULT hr = device->CreatePixelShader(static_cast<const DWORD*>(compiled->GetBufferPointer()), &handle);
    compiled->Release();
    return SUCCEEDED(hr) ? static_cast<int>(handle) : -1;
}
