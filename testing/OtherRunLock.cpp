/*
 * Tries for the lock once without blocking: Held() is false when the file could not be opened or
 * the lock is taken. Closing the descriptor releases it.
 */
#include "testing/OtherRunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

OtherRunLock::OtherRunLock(const std::string& path)
    : descriptor_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))
{
    held_ = descriptor_ >= 0 && flock(descriptor_, LOCK_EX | LOCK_NB) == 0;
}

OtherRunLock::~OtherRunLock()
{
    if (descriptor_ >= 0)
        close(descriptor_);
}
