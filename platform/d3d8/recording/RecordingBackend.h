#pragma once
#include "platform/d3d8/Direct3D8.h"
#include "platform/d3d8/recording/CallLog.h"
#include "platform/d3d8/recording/RecordingConfig.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RecordingDevice;

// What the objects of one recording backend share.
struct RecordingShared {
    RecordingConfig config;
    CallLog log;
    HRESULT cooperativeLevel = D3D_OK;
    std::map<std::string, std::deque<HRESULT>, std::less<>> scripted;
    std::vector<RecordingDevice*> devices; // alive, oldest first
    std::function<void(RecordingDevice&)> indexedDrawObserver;
    std::function<void(RecordingDevice&, UINT startVertex, UINT vertexCount)> drawObserver;

    // The scripted result for the next call of this name, if any (used up).
    std::optional<HRESULT> TakeScripted(std::string_view call);
    const RecordingAdapter* Adapter(UINT index) const;
};

// The recording backend as tests use it: while alive, Direct3DCreate8 makes
// recording Direct3D objects that share its configuration and call log.
//
//   RecordingBackend d3d;
//   d3d.Config().adapters[0].textureFormats = {D3DFMT_A8R8G8B8};
//   d3d.FailNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
//   ... code under test ...
//   EXPECT_EQ(d3d.Log().Count("DrawPrimitive"), 2u);
class RecordingBackend {
public:
    explicit RecordingBackend(RecordingConfig config = {});
    ~RecordingBackend();
    RecordingBackend(const RecordingBackend&) = delete;
    RecordingBackend& operator=(const RecordingBackend&) = delete;

    // Read at every call: change it at any time.
    RecordingConfig& Config() { return shared_->config; }
    CallLog& Log() { return shared_->log; }

    // The next `times` calls of that name (an IDirect3D8, device or resource
    // method returning HRESULT) fail with `result` and do nothing else.
    void FailNext(std::string call, HRESULT result, int times = 1);
    // What TestCooperativeLevel answers from now on: D3DERR_DEVICELOST (Reset
    // then fails), D3DERR_DEVICENOTRESET (Reset allowed) or D3D_OK. A
    // successful Reset answers D3D_OK again.
    void SetCooperativeLevel(HRESULT level) { shared_->cooperativeLevel = level; }
    // Called after every accepted DrawIndexedPrimitive, while the buffers
    // still hold what it drew (later batches may overwrite them).
    void ObserveIndexedDraws(std::function<void(RecordingDevice&)> observer)
    {
        shared_->indexedDrawObserver = std::move(observer);
    }
    // Called after every accepted DrawPrimitive with the vertex range it drew.
    void ObserveDraws(std::function<void(RecordingDevice&, UINT startVertex, UINT vertexCount)> observer)
    {
        shared_->drawObserver = std::move(observer);
    }
    // The most recently created device that is still alive, or null.
    RecordingDevice* Device() const;
    // A Direct3D object of this backend, without going through Direct3DCreate8.
    IDirect3D8* CreateDirect3D();

private:
    std::shared_ptr<RecordingShared> shared_;
    Direct3DFactory previous_;
};
