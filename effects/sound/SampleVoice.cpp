/*
 * Plays a source's sample data on one Miles 2D sample handle that is kept between sounds. The flag
 * loaded_ records whether the last Start got its image accepted; without it Update, Stop and the
 * position calls do nothing. Start must set the image first, then send the state, then the resume
 * point, and only then run the sample.
 */
#include "effects/sound/SoundLayer.h"
#include "effects/sound/SoundVoice.h"

SampleVoice::~SampleVoice()
{
    Release();
}

void SampleVoice::Start(SoundSource& source, float now)
{
    if (!handle_)
        handle_ = AIL_allocate_sample_handle(GetDigitalDriver());
    // Cleared before anything can fail, so a failed start leaves the voice inert even if it holds
    // a handle from an earlier sound.
    loaded_ = false;
    if (!handle_)
        return;
    AIL_init_sample(handle_);
    if (!SetSampleFileImage(handle_, source.sampleData))
        return;
    loaded_ = true;
    source.MarkAllChanged();
    Update(source);
    const ResumePoint resume = FindResumePoint(source, now);
    // The voice stays loaded here but is never started.
    if (resume.finished)
        return;
    // Replaces the loop count that Update has just sent from the source.
    AIL_set_sample_loop_count(handle_, resume.loopCount);
    AIL_set_sample_loop_block(handle_, source.loopStart, source.loopEnd);
    if (resume.positioned)
        AIL_set_sample_ms_position(handle_, resume.milliseconds);
    AIL_start_sample(handle_);
}

void SampleVoice::Update(SoundSource& source)
{
    if (!loaded_)
        return;
    if (source.IsChanged(kChangedPan | kChangedVolume))
        AIL_set_sample_volume_pan(handle_, MilesVolume(source), MilesPan(source));
    if (source.IsChanged(kChangedRate)) {
        // Rate 0 pauses; a later nonzero rate resumes from the same place.
        if (source.rate == 0) {
            AIL_stop_sample(handle_);
        } else {
            AIL_resume_sample(handle_);
            AIL_set_sample_playback_rate(handle_, source.rate);
        }
    }
    if (source.IsChanged(kChangedLoop)) {
        AIL_set_sample_loop_block(handle_, source.loopStart, source.loopEnd);
        AIL_set_sample_loop_count(handle_, source.loopCount);
    }
    if (source.IsChanged(kChangedEffects)) {
        const VoiceEffects effects = ComputeVoiceEffects(source);
        AIL_set_sample_reverb_levels(handle_, effects.dryLevel, effects.wetLevel);
        AIL_set_sample_low_pass_cut_off(handle_, effects.cutOff);
    }
    source.ClearChanges();
}

void SampleVoice::Release()
{
    if (!handle_)
        return;
    Stop();
    AIL_release_sample_handle(handle_);
    handle_ = nullptr;
}

void SampleVoice::Stop()
{
    if (!loaded_)
        return;
    // Detaches the filter processor so that it does not stay on the reused handle.
    AIL_set_sample_processor(handle_, SP_FILTER, 0);
    AIL_stop_sample(handle_);
}

int SampleVoice::GetPosition()
{
    if (!loaded_)
        return -1;
    S32 current = 0;
    AIL_sample_ms_position(handle_, nullptr, &current);
    return current;
}

void SampleVoice::SetPosition(int milliseconds)
{
    if (loaded_)
        AIL_set_sample_ms_position(handle_, milliseconds);
}
