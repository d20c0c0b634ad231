// Assembles any bytes as shader text; a result has tokens or a NUL-terminated message, never both.
#include "platform/d3d8/d3dx/D3DXShader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ID3DXBuffer* compiled = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXAssembleShader(data, static_cast<UINT>(size), 0, nullptr, &compiled, &errors);
    if (SUCCEEDED(hr) != (compiled != nullptr) || (compiled && errors))
        std::abort();
    if (errors) {
        const char* text = static_cast<const char*>(errors->GetBufferPointer());
        if (errors->GetBufferSize() == 0 || text[errors->GetBufferSize() - 1] != '\0')
            std::abort();
        errors->Release();
    }
    if (compiled)
        compiled->Release();
    return 0;
}
