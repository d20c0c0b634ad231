/*
 * Plays a source's sample data on one Miles 3D sample handle. Start allocates the handle on first
 * use and keeps it for later sounds, then sends the source's state through Update before the
 * sample runs. Stop only halts playback; Release also returns the handle, and the destructor
 * relies on it.
 */
#include "effects/sound/SoundConfig.h"
#include "effects/sound/SoundLayer.h"
#include "effects/sound/SoundVoice.h"

Sample3DVoice::~Sample3DVoice()
{
    Release();
}

void Sample3DVoice::Start(SoundSource& source, float)
{
    if (!IsProviderAvailable())
        return;
    if (!handle_)
        handle_ = AIL_allocate_3D_sample_handle(GetProvider());
    if (!handle_)
        return;
    AIL_set_3D_sample_file(handle_, source.sampleData.data());
    AIL_set_3D_sample_distances(handle_, source.maxDistance, source.minDistance);
    AIL_set_3D_position(handle_, source.position.x, source.position.y, source.position.z);
    // Marks everything so that Update sends rate, loop and occlusion, not just what changed since
    // the source last had a voice.
    source.MarkAllChanged();
    Update(source);
    AIL_set_3D_sample_loop_count(handle_, source.loopCount);
    AIL_set_3D_sample_loop_block(handle_, source.loopStart, source.loopEnd);
    AIL_start_3D_sample(handle_);
}

void Sample3DVoice::Update(SoundSource& source)
{
    if (!handle_)
        return;
    if (source.IsChanged(kChangedRate)) {
        // A rate of 0 pauses the sample; the next nonzero rate resumes it before setting the
        // speed.
        if (source.rate == 0) {
            AIL_stop_3D_sample(handle_);
        } else {
            AIL_resume_3D_sample(handle_);
            AIL_set_3D_sample_playback_rate(handle_, source.rate);
        }
    }
    if (source.IsChanged(kChangedLoop)) {
        AIL_set_3D_sample_loop_block(handle_, source.loopStart, source.loopEnd);
        AIL_set_3D_sample_loop_count(handle_, source.loopCount);
    }
    // Sent on each call without a change test. Master 100 and 50 percent give 1.0 x 0.7 x 0.5 =
    // 0.35.
    AIL_set_3D_sample_volume(
        handle_, static_cast<float>(GetMasterVolume()) * 0.01f * 0.7f * source.volumePercent * 0.01f);
    if (source.IsChanged(kChangedEffects))
        AIL_set_3D_sample_occlusion(handle_, 1.0f - ComputeVoiceEffects(source).cutOff);
    source.ClearChanges();
}

void Sample3DVoice::Release()
{
    if (!handle_)
        return;
    Stop();
    AIL_release_3D_sample_handle(handle_);
    handle_ = nullptr;
}

void Sample3DVoice::Stop()
{
    if (handle_)
        AIL_stop_3D_sample(handle_);
}
