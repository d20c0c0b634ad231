#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kRegistryVariable = "DRAVOLINTH_REGISTRY_FILE";
// Set while a test program's own registry is in use: a process that a test
// starts (a death test's child) keeps its parent's file.
constexpr const char* kOwnerVariable = "DRAVOLINTH_TEST_REGISTRY_OWNER";

// The registry store of this test process: a file in a fresh temporary
// folder, never the user's, whatever the environment names. It is made before
// any other global of the program and removed after the last one is gone, so
// that nothing written at exit reaches another file.
class ProcessRegistry {
public:
    ProcessRegistry()
    {
        if (std::getenv(kOwnerVariable))
            return;
        std::string pattern = (std::filesystem::temp_directory_path() / "dravolinth-process-registry-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("test registry folder");
            std::abort();
        }
        folder_ = pattern;
        setenv(kRegistryVariable, (folder_ / "registry.reg").c_str(), 1);
        setenv(kOwnerVariable, std::to_string(getpid()).c_str(), 1);
    }
    ~ProcessRegistry()
    {
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }
    ProcessRegistry(const ProcessRegistry&) = delete;
    ProcessRegistry& operator=(const ProcessRegistry&) = delete;

private:
    std::filesystem::path folder_;
};

// The first priority open to programs: constructed before, and destroyed
// after, every global without one.
__attribute__((init_priority(101))) ProcessRegistry g_processRegistry;

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
