#pragma once
#include "platform/d3d8/Types.h"

#include <vector>

// One adapter as the recording backend reports it. Every list is what the
// format checks accept; tests change them to script an unsupported format.
struct RecordingAdapter {
    D3DADAPTER_IDENTIFIER8 identifier;
    D3DDISPLAYMODE desktop;
    std::vector<D3DDISPLAYMODE> modes;
    D3DCAPS8 caps;
    bool hasHal = true;
    std::vector<D3DFORMAT> textureFormats;      // textures, cube and volume textures, image surfaces
    std::vector<D3DFORMAT> renderTargetFormats; // with D3DUSAGE_RENDERTARGET, and back buffers
    std::vector<D3DFORMAT> depthFormats;
    std::vector<D3DMULTISAMPLE_TYPE> multiSampleTypes;
};

// A plain adapter: desktop 1280 x 1024 X8R8G8B8 at 60 Hz; modes 640 x 480 to
// 1280 x 1024 at 60, 75 and 85 Hz in X8R8G8B8 and R5G6B5; textures up to
// 2048 x 2048, cube and volume maps, 8 stages; every colour, bump, block and
// depth format of Direct3D 8 that the system names.
RecordingAdapter DefaultRecordingAdapter();

struct RecordingConfig {
    std::vector<RecordingAdapter> adapters{DefaultRecordingAdapter()};
    UINT rowPadding = 0; // extra bytes per locked row beyond 4-byte alignment, to catch pitch faults
};
