#pragma once
#include <linux/capability.h>

// For its lifetime the calling thread opens files by their mode bits as any
// other user does: root's power to read, write and search past them is put
// aside (and taken up again at the end). Does nothing for other users.
class PermissionChecks {
public:
    PermissionChecks();
    ~PermissionChecks();
    PermissionChecks(const PermissionChecks&) = delete;
    PermissionChecks& operator=(const PermissionChecks&) = delete;

private:
    __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3] = {};
    bool changed_ = false;
};
