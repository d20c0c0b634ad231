#include "platform/mss/Mss.h"
#include "platform/mss/MssState.h"

// No 3D provider exists: opening one and allocating from one fail, and the
// calls on listeners and 3D samples, which only such a provider hands out,
// do nothing.

M3DRESULT AIL_open_3D_provider(HPROVIDER)
{
    std::lock_guard guard(Mss().lock);
    SetLastError("no 3D provider is available");
    return M3D_NOTINIT;
}

void AIL_close_3D_provider(HPROVIDER) {}

void AIL_set_3D_rolloff_factor(HPROVIDER, F32) {}

H3DPOBJECT AIL_open_3D_listener(HPROVIDER)
{
    return nullptr;
}

void AIL_close_3D_listener(H3DPOBJECT) {}

void AIL_set_3D_position(H3DPOBJECT, F32, F32, F32) {}

void AIL_set_3D_velocity_vector(H3DPOBJECT, F32, F32, F32) {}

void AIL_set_3D_orientation(H3DPOBJECT, F32, F32, F32, F32, F32, F32) {}

H3DSAMPLE AIL_allocate_3D_sample_handle(HPROVIDER)
{
    return nullptr;
}

void AIL_release_3D_sample_handle(H3DSAMPLE) {}

U32 AIL_set_3D_sample_file(H3DSAMPLE, const void*)
{
    return 0;
}

void AIL_set_3D_sample_distances(H3DSAMPLE, F32, F32) {}

void AIL_set_3D_sample_loop_count(H3DSAMPLE, U32) {}

void AIL_set_3D_sample_loop_block(H3DSAMPLE, S32, S32) {}

void AIL_set_3D_sample_playback_rate(H3DSAMPLE, S32) {}

void AIL_set_3D_sample_volume(H3DSAMPLE, F32) {}

void AIL_set_3D_sample_occlusion(H3DSAMPLE, F32) {}

void AIL_start_3D_sample(H3DSAMPLE) {}

void AIL_stop_3D_sample(H3DSAMPLE) {}

void AIL_resume_3D_sample(H3DSAMPLE) {}
