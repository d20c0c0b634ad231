/*
 * Plays a source straight from its file through a Miles stream. Start opens the file, hands its
 * raw handle to the library inside the stream name, sends every setting through Update and then
 * begins playback at the resume point. If either open fails, stream_ stays null, and the other
 * methods then do nothing or report -1.
 */
#include "effects/sound/SoundFileInfo.h"
#include "effects/sound/SoundLayer.h"
#include "effects/sound/SoundVoice.h"

StreamVoice::~StreamVoice()
{
    Release();
}

void StreamVoice::Start(SoundSource& source, float now)
{
    Stop();
    file_ = std::make_unique<FileStream>(source.fileName.c_str(), kFileRawHandle);
    if (!file_->IsOpen() || file_->GetHandle() == -1) {
        file_.reset();
        return;
    }
    const std::string name = MilesStreamName(file_->GetHandle(), file_->GetSize(), source.fileName.c_str());
    stream_ = AIL_open_stream(GetDigitalDriver(), name.c_str(), 0);
    if (!stream_) {
        file_.reset();
        return;
    }
    // A new stream has none of the source's settings yet, so Update must send them all, whatever
    // was sent before.
    source.MarkAllChanged();
    const ResumePoint resume = FindResumePoint(source, now);
    Update(source);
    // The stream stays open but silent when every pass is already over.
    if (resume.finished)
        return;
    // Must follow Update, which sets the source's full loop count; the passes left would be
    // overwritten otherwise.
    if (resume.loopCount != source.loopCount)
        AIL_set_stream_loop_count(stream_, resume.loopCount);
    if (resume.positioned)
        AIL_set_stream_ms_position(stream_, resume.milliseconds);
    AIL_start_stream(stream_);
}

void StreamVoice::Update(SoundSource& source)
{
    if (!stream_)
        return;
    if (source.IsChanged(kChangedPan | kChangedVolume))
        AIL_set_stream_volume_pan(stream_, MilesVolume(source), MilesPan(source));
    if (source.IsChanged(kChangedRate)) {
        if (source.rate == 0) {
            AIL_pause_stream(stream_, 1);
        } else {
            AIL_pause_stream(stream_, 0);
            AIL_set_stream_playback_rate(stream_, source.rate);
        }
    }
    if (source.IsChanged(kChangedLoop)) {
        AIL_set_stream_loop_block(stream_, source.loopStart, source.loopEnd);
        AIL_set_stream_loop_count(stream_, source.loopCount);
    }
    if (source.IsChanged(kChangedEffects)) {
        const VoiceEffects effects = ComputeVoiceEffects(source);
        AIL_set_stream_reverb_levels(stream_, effects.dryLevel, effects.wetLevel);
        AIL_set_stream_low_pass_cut_off(stream_, effects.cutOff);
    }
    source.ClearChanges();
}

void StreamVoice::Release()
{
    Stop();
}

void StreamVoice::Stop()
{
    if (stream_) {
        AIL_set_stream_processor(stream_, SP_FILTER, 0);
        AIL_close_stream(stream_);
        stream_ = nullptr;
    }
    // The file goes after the stream, which reads through its handle until closed.
    file_.reset();
}

int StreamVoice::GetPosition()
{
    if (!stream_)
        return -1;
    S32 current = 0;
    AIL_stream_ms_position(stream_, nullptr, &current);
    return current;
}

void StreamVoice::SetPosition(int milliseconds)
{
    if (stream_)
        AIL_set_stream_ms_position(stream_, milliseconds);
}
