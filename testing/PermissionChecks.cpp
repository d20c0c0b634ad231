/*
 * Saves the calling thread's capabilities, clears two of them and puts the saved ones back at the
 * end. Capabilities belong to a thread, so the object must be destroyed on the thread that made
 * it.
 */
#include "testing/PermissionChecks.h"

#include <initializer_list>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Process id 0 means the calling thread.
__user_cap_header_struct ThisThread()
{
    return {_LINUX_CAPABILITY_VERSION_3, 0};
}

} // namespace

PermissionChecks::PermissionChecks()
{
    __user_cap_header_struct header = ThisThread();
    if (syscall(SYS_capget, &header, saved_) != 0)
        return;
    // Only the effective bits are cleared; the permitted ones stay, which is what lets the
    // destructor raise them again.
    __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3] = {saved_[0], saved_[1]};
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        reduced[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    changed_ = syscall(SYS_capset, &header, reduced) == 0;
}

PermissionChecks::~PermissionChecks()
{
    __user_cap_header_struct header = ThisThread();
    if (changed_)
        syscall(SYS_capset, &header, saved_);
}
