#pragma once
#include <string>

// An exclusive lock (flock) on a file, made when missing, as another running
// editor holds one; dropped at the end.
class OtherRunLock {
public:
    explicit OtherRunLock(const std::string& path);
    ~OtherRunLock();
    OtherRunLock(const OtherRunLock&) = delete;
    OtherRunLock& operator=(const OtherRunLock&) = delete;

    bool Held() const { return held_; }

private:
    int descriptor_;
    bool held_ = false;
};
