/*
 * Installs a Direct3D factory whose objects share one configuration, log and script, and puts the
 * former factory back at the end. The factory holds its own reference to the shared state.
 * Backends that overlap must end in reverse order, or an older factory is restored too early.
 */
#include "platform/d3d8/recording/RecordingBackend.h"

#include "platform/d3d8/recording/RecordingDirect3D8.h"

std::optional<HRESULT> RecordingShared::TakeScripted(std::string_view call)
{
    if (scripted.empty())
        return std::nullopt;
    auto it = scripted.find(call);
    if (it == scripted.end() || it->second.empty())
        return std::nullopt;
    HRESULT result = it->second.front();
    // Results are used up in the order they were queued; an emptied queue stays in the map and
    // counts as no script.
    it->second.pop_front();
    return result;
}

const RecordingAdapter* RecordingShared::Adapter(UINT index) const
{
    return index < config.adapters.size() ? &config.adapters[index] : nullptr;
}

RecordingBackend::RecordingBackend(RecordingConfig config) : shared_(std::make_shared<RecordingShared>())
{
    shared_->config = std::move(config);
    previous_ = SetDirect3DFactory([shared = shared_]() -> IDirect3D8* { return new RecordingDirect3D8(shared); });
}

RecordingBackend::~RecordingBackend()
{
    SetDirect3DFactory(std::move(previous_));
}

void RecordingBackend::FailNext(std::string call, HRESULT result, int times)
{
    auto& queue = shared_->scripted[std::move(call)];
    for (int i = 0; i < times; ++i)
        queue.push_back(result);
}

RecordingDevice* RecordingBackend::Device() const
{
    return shared_->devices.empty() ? nullptr : shared_->devices.back();
}

IDirect3D8* RecordingBackend::CreateDirect3D()
{
    return new RecordingDirect3D8(shared_);
}
