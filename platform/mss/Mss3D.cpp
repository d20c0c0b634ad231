/*
 * Answers the 3D half of the sound interface without producing sound. The functions record their
 * call through LogMssCall or LogMssResult, and those with a result hand back a failure value: an
 * error code, a null handle or 0. The one piece of shared state touched is the library's last
 * error text, which opening a provider sets. A program that goes on after the failed open gets
 * null handles and can pass them to the remaining calls with no effect beyond the log.
 */
#include "platform/mss/Mss.h"
#include "platform/mss/MssCallFormat.h"
#include "platform/mss/MssState.h"

// No 3D provider exists: opening one and allocating from one fail, and the
// calls on listeners and 3D samples, which only such a provider hands out,
// do nothing.

M3DRESULT AIL_open_3D_provider(HPROVIDER provider)
{
    {
        // Needed for the error text, which SetLastError writes without locking. The scope ends
        // before the logging, which has a lock of its own.
        std::lock_guard guard(Mss().lock);
        SetLastError("no 3D provider is available");
    }
    return LogMssResult(M3DRESULT{M3D_NOTINIT}, "AIL_open_3D_provider", provider);
}

void AIL_close_3D_provider(HPROVIDER provider)
{
    LogMssCall("AIL_close_3D_provider", provider);
}

void AIL_set_3D_rolloff_factor(HPROVIDER provider, F32 factor)
{
    LogMssCall("AIL_set_3D_rolloff_factor", provider, factor);
}

H3DPOBJECT AIL_open_3D_listener(HPROVIDER provider)
{
    // The null result is logged as null, because HandleName gives no number to a zero value.
    return LogMssResult(H3DPOBJECT{}, "AIL_open_3D_listener", provider);
}

void AIL_close_3D_listener(H3DPOBJECT listener)
{
    LogMssCall("AIL_close_3D_listener", listener);
}

void AIL_set_3D_position(H3DPOBJECT object, F32 x, F32 y, F32 z)
{
    LogMssCall("AIL_set_3D_position", object, x, y, z);
}

void AIL_set_3D_velocity_vector(H3DPOBJECT object, F32 dx, F32 dy, F32 dz)
{
    LogMssCall("AIL_set_3D_velocity_vector", object, dx, dy, dz);
}

void AIL_set_3D_orientation(H3DPOBJECT object, F32 forwardX, F32 forwardY, F32 forwardZ, F32 upX, F32 upY,
    F32 upZ)
{
    LogMssCall("AIL_set_3D_orientation", object, forwardX, forwardY, forwardZ, upX, upY, upZ);
}

H3DSAMPLE AIL_allocate_3D_sample_handle(HPROVIDER provider)
{
    return LogMssResult(H3DSAMPLE{}, "AIL_allocate_3D_sample_handle", provider);
}

void AIL_release_3D_sample_handle(H3DSAMPLE sample)
{
    LogMssCall("AIL_release_3D_sample_handle", sample);
}

// The log only tests the image pointer for null, so the memory behind it is not read. The result 0
// tells the caller that no file was set.
U32 AIL_set_3D_sample_file(H3DSAMPLE sample, const void* fileImage)
{
    return LogMssResult(U32{0}, "AIL_set_3D_sample_file", sample, fileImage);
}

void AIL_set_3D_sample_distances(H3DSAMPLE sample, F32 maxDistance, F32 minDistance)
{
    LogMssCall("AIL_set_3D_sample_distances", sample, maxDistance, minDistance);
}

void AIL_set_3D_sample_loop_count(H3DSAMPLE sample, U32 count)
{
    LogMssCall("AIL_set_3D_sample_loop_count", sample, count);
}

void AIL_set_3D_sample_loop_block(H3DSAMPLE sample, S32 loopStartOffset, S32 loopEndOffset)
{
    LogMssCall("AIL_set_3D_sample_loop_block", sample, loopStartOffset, loopEndOffset);
}

void AIL_set_3D_sample_playback_rate(H3DSAMPLE sample, S32 rate)
{
    LogMssCall("AIL_set_3D_sample_playback_rate", sample, rate);
}

void AIL_set_3D_sample_volume(H3DSAMPLE sample, F32 volume)
{
    LogMssCall("AIL_set_3D_sample_volume", sample, volume);
}

void AIL_set_3D_sample_occlusion(H3DSAMPLE sample, F32 occlusion)
{
    LogMssCall("AIL_set_3D_sample_occlusion", sample, occlusion);
}

void AIL_start_3D_sample(H3DSAMPLE sample)
{
    LogMssCall("AIL_start_3D_sample", sample);
}

void AIL_stop_3D_sample(H3DSAMPLE sample)
{
    LogMssCall("AIL_stop_3D_sample", sample);
}

void AIL_resume_3D_sample(H3DSAMPLE sample)
{
    LogMssCall("AIL_resume_3D_sample", sample);
}
