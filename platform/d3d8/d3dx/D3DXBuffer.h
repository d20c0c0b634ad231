#pragma once
#include "platform/d3d8/Types.h"
#include "platform/d3d8/Unknown.h"

#include <vector>

// A block of bytes handed out by the utility functions: assembled shader
// tokens or a NUL-terminated error text.
class ID3DXBuffer : public IUnknown {
public:
    explicit ID3DXBuffer(DWORD size) : bytes_(size) {}

    void* GetBufferPointer() { return bytes_.data(); }
    DWORD GetBufferSize() const { return static_cast<DWORD>(bytes_.size()); }

private:
    std::vector<BYTE> bytes_;
};

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer);
