#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

// A small tmpfs mounted on a new folder for the lifetime: a disk that really
// fills up. Mounting needs the right to (root, as the tests have in CI);
// where it is refused, nothing is mounted, Mounted() is false and Refusal()
// tells why, so a test can skip the case.
class SmallTmpfs {
public:
    SmallTmpfs(const std::filesystem::path& folder, std::size_t bytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Refusal() const { return refusal_; }

    // Writes a filler file until not one byte more fits; Free removes it.
    void Fill();
    void Free();

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string refusal_;
};
