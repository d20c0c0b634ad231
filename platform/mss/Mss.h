#pragma once
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <span>

// The Miles digital-sound calls the sound layer makes: library start-up, one
// digital driver (16-bit stereo PCM), 2D samples played from in-memory WAV
// images, streams read from raw file handles, and the 3D provider calls,
// which always fail because no provider exists here.
//
// Handles are opaque ids: a released or stale handle, and the null handle of
// a failed open, make every call do nothing and return its failure value.

using S32 = std::int32_t;
using U32 = std::uint32_t;
using F32 = float;

using HDIGDRIVER = struct MssDriverId*;
using HSAMPLE = struct MssSampleId*;
using HSTREAM = struct MssStreamId*;
using H3DPOBJECT = struct Mss3DObjectId*;
using H3DSAMPLE = H3DPOBJECT;
using HPROVIDER = U32;
using M3DRESULT = S32;

// The wave format record the driver is opened with, with its Win32 layout.
struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};

enum : WORD {
    WAVE_FORMAT_PCM = 0x0001,
    WAVE_FORMAT_IMA_ADPCM = 0x0011,
};

// Preference numbers.
enum : U32 {
    DIG_MIXER_CHANNELS = 1,
};

// Sample formats: bit 0 16-bit, bit 1 stereo, bit 2 IMA ADPCM.
enum : S32 {
    DIG_F_MONO_8 = 0,
    DIG_F_MONO_16 = 1,
    DIG_F_STEREO_8 = 2,
    DIG_F_STEREO_16 = 3,
    DIG_F_ADPCM_MONO_16 = 5,
    DIG_F_ADPCM_STEREO_16 = 7,
};

// Sample and stream status.
enum : U32 {
    SMP_FREE = 0x0001,
    SMP_DONE = 0x0002,
    SMP_PLAYING = 0x0004,
    SMP_STOPPED = 0x0008,
};

// Sample pipeline stage of the filter, for AIL_set_sample_processor.
enum : S32 {
    SP_FILTER = 1,
};

// Results of AIL_waveOutOpen, with their Win32 values.
enum : S32 {
    MMSYSERR_NOERROR = 0,
    MMSYSERR_ERROR = 1,
    MMSYSERR_BADDEVICEID = 2,
    MMSYSERR_ALLOCATED = 4,
    WAVERR_BADFORMAT = 32,
};

enum : M3DRESULT {
    M3D_NOERR = 0,
    M3D_NOTINIT = 5,
};

// Library.
const char* AIL_set_redist_directory(const char* directory);
S32 AIL_startup();
void AIL_shutdown();
S32 AIL_set_preference(U32 number, S32 value);
const char* AIL_last_error();

// Digital driver. The format must be 16-bit stereo PCM; device -1 is the
// default output. Returns 0 on success.
S32 AIL_waveOutOpen(HDIGDRIVER* driver, void** waveOut, S32 deviceId, const WAVEFORMATEX* format);
void AIL_set_digital_master_room_type(HDIGDRIVER driver, S32 roomType);
S32 AIL_digital_master_room_type(HDIGDRIVER driver);

// 2D samples. Byte offsets of loop blocks count into the sample's data chunk;
// millisecond positions are on the file's own time line.
HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver);
void AIL_release_sample_handle(HSAMPLE sample);
void AIL_init_sample(HSAMPLE sample);
// The image must hold the whole RIFF chunk that its header declares; `block`
// is not used. Returns 1, or 0 for an image that is refused (AIL_last_error
// says why), which leaves the sample empty.
S32 AIL_set_sample_file(HSAMPLE sample, const void* fileImage, S32 block);
// The same for an image of known size, which must hold what its header declares.
S32 SetSampleFileImage(HSAMPLE sample, std::span<const std::uint8_t> image);
void AIL_set_sample_volume_pan(HSAMPLE sample, F32 volume, F32 pan);
void AIL_set_sample_playback_rate(HSAMPLE sample, S32 rate);
void AIL_set_sample_loop_count(HSAMPLE sample, S32 count);
void AIL_set_sample_loop_block(HSAMPLE sample, S32 loopStartOffset, S32 loopEndOffset);
void AIL_set_sample_ms_position(HSAMPLE sample, S32 milliseconds);
void AIL_sample_ms_position(HSAMPLE sample, S32* totalMilliseconds, S32* currentMilliseconds);
void AIL_start_sample(HSAMPLE sample);
void AIL_stop_sample(HSAMPLE sample);
void AIL_resume_sample(HSAMPLE sample);
U32 AIL_sample_status(HSAMPLE sample);
void AIL_set_sample_reverb_levels(HSAMPLE sample, F32 dryLevel, F32 wetLevel);
void AIL_sample_reverb_levels(HSAMPLE sample, F32* dryLevel, F32* wetLevel);
void AIL_set_sample_low_pass_cut_off(HSAMPLE sample, F32 cutOff);
F32 AIL_sample_low_pass_cut_off(HSAMPLE sample);
HPROVIDER AIL_set_sample_processor(HSAMPLE sample, S32 stage, HPROVIDER provider);

// Streams. The name is four backslashes, a file descriptor positioned at the
// data, a comma, the data's byte size and the file's extension.
HSTREAM AIL_open_stream(HDIGDRIVER driver, const char* name, S32 streamMemory);
void AIL_close_stream(HSTREAM stream);
void AIL_start_stream(HSTREAM stream);
void AIL_pause_stream(HSTREAM stream, S32 onOff);
U32 AIL_stream_status(HSTREAM stream);
void AIL_set_stream_volume_pan(HSTREAM stream, F32 volume, F32 pan);
void AIL_set_stream_playback_rate(HSTREAM stream, S32 rate);
void AIL_set_stream_loop_count(HSTREAM stream, S32 count);
void AIL_set_stream_loop_block(HSTREAM stream, S32 loopStartOffset, S32 loopEndOffset);
void AIL_set_stream_ms_position(HSTREAM stream, S32 milliseconds);
void AIL_stream_ms_position(HSTREAM stream, S32* totalMilliseconds, S32* currentMilliseconds);
void AIL_stream_info(HSTREAM stream, S32* dataRate, S32* soundType, S32* length, S32* memory);
void AIL_set_stream_reverb_levels(HSTREAM stream, F32 dryLevel, F32 wetLevel);
void AIL_set_stream_low_pass_cut_off(HSTREAM stream, F32 cutOff);
HPROVIDER AIL_set_stream_processor(HSTREAM stream, S32 stage, HPROVIDER provider);

// 3D provider, listener and 3D samples: no provider can be opened, so opening
// and allocating fail and the rest do nothing.
M3DRESULT AIL_open_3D_provider(HPROVIDER provider);
void AIL_close_3D_provider(HPROVIDER provider);
void AIL_set_3D_rolloff_factor(HPROVIDER provider, F32 factor);
H3DPOBJECT AIL_open_3D_listener(HPROVIDER provider);
void AIL_close_3D_listener(H3DPOBJECT listener);
void AIL_set_3D_position(H3DPOBJECT object, F32 x, F32 y, F32 z);
void AIL_set_3D_velocity_vector(H3DPOBJECT object, F32 dx, F32 dy, F32 dz);
void AIL_set_3D_orientation(H3DPOBJECT object, F32 forwardX, F32 forwardY, F32 forwardZ, F32 upX, F32 upY,
    F32 upZ);
H3DSAMPLE AIL_allocate_3D_sample_handle(HPROVIDER provider);
void AIL_release_3D_sample_handle(H3DSAMPLE sample);
U32 AIL_set_3D_sample_file(H3DSAMPLE sample, const void* fileImage);
void AIL_set_3D_sample_distances(H3DSAMPLE sample, F32 maxDistance, F32 minDistance);
void AIL_set_3D_sample_loop_count(H3DSAMPLE sample, U32 count);
void AIL_set_3D_sample_loop_block(H3DSAMPLE sample, S32 loopStartOffset, S32 loopEndOffset);
void AIL_set_3D_sample_playback_rate(H3DSAMPLE sample, S32 rate);
void AIL_set_3D_sample_volume(H3DSAMPLE sample, F32 volume);
void AIL_set_3D_sample_occlusion(H3DSAMPLE sample, F32 occlusion);
void AIL_start_3D_sample(H3DSAMPLE sample);
void AIL_stop_3D_sample(H3DSAMPLE sample);
void AIL_resume_3D_sample(H3DSAMPLE sample);
