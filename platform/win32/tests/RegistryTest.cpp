/*
 * Checks the registry calls and the store file behind them. Each test holds a TempRegistry, whose
 * File() is the store, and works through the Win32 calls, often by way of Create, SetDword and
 * ReadDword. Changes reach the file as they are made, so tests compare its text directly or let a
 * forked child read and write the same store. The later tests break something on purpose, such as
 * a write, the text or the permissions, and check the error code, the debug output and that the
 * old contents remain.
 */
#include "platform/win32/Registry.h"

#include "platform/win32/RegistryStore.h"
#include "testing/FileSizeLimit.h"
#include "testing/PermissionChecks.h"
#include "testing/ScriptedMessageBoxes.h"
#include "testing/TempDir.h"
#include "testing/TempRegistry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr const char* kAppKey = "Software\\Brakmoor\\Dravolinth2000";

// A failed create marks the test as failed but does not stop it; the handle is then null unless
// the call set it. The caller closes the handle.
HKEY Create(const char* path, HKEY parent = HKEY_CURRENT_USER)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS)
        << path;
    return key;
}

LONG SetDword(HKEY key, const char* name, DWORD value)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
}

// The DWORD value parent\path\name, or -1 when it cannot be read.
long long ReadDword(const char* path, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return -1;
    DWORD value = 0, size = 4;
    LONG status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // The result is wider than a DWORD, so a stored 0xFFFFFFFF stays apart from -1. The value's
    // type is not looked at, only that it has four bytes.
    return status == ERROR_SUCCESS && size == 4 ? static_cast<long long>(value) : -1;
}

// Runs body in a child process; returns its exit status.
template <class Body>
int InChild(Body body)
{
    pid_t pid = fork();
    if (pid == 0) {
        body();
        // _exit skips static destructors and exit handlers, so the child does not run the exit
        // work of the test program it was copied from. Checks that fail in the child do not reach
        // the parent either; only the exit status does.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // This is the raw status of waitpid, to be taken apart with WIFEXITED, WIFSIGNALED and the
    // like.
    return status;
}
}

TEST(Registry, NamesCompareWithoutCaseAndKeepTheirFirstCase)
{
    TempRegistry registry;
    HKEY key = Create("Software\\Brakmoor\\Dravolinth2000\\Settings");
    EXPECT_EQ(SetDword(key, "FPS", 25), ERROR_SUCCESS);
    // The other spelling writes to the same value: the data becomes 30 and the name stays "FPS".
    EXPECT_EQ(SetDword(key, "fps", 30), ERROR_SUCCESS);
    RegCloseKey(key);

    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\brakmoor\\DRAVOLINTH2000\\settings", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &key, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    DWORD count = 0;
    EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                  nullptr, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(count, 1u);
    RegCloseKey(key);
    EXPECT_EQ(ReadDword("software\\BRAKMOOR\\dravolinth2000\\SETTINGS", "Fps"), 30);

    std::string text = ReadFileBytes(registry.File());
    // The file shows the spellings of the first creation, although the key was opened and read in
    // other cases since; 30 is 1e in hex.
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Brakmoor\\Dravolinth2000\\Settings]\n\"FPS\"=dword:0000001e"),
        std::string::npos)
        << text;
}

TEST(Registry, QueryGivesSizeAndTouchesTheBufferOnlyOnSuccess)
{
    TempRegistry registry;
    HKEY key = Create(kAppKey);
    // The length of 7 counts the closing NUL of "abcdef".
    ASSERT_EQ(RegSetValueExA(key, "name", 0, REG_SZ, reinterpret_cast<const BYTE*>("abcdef"), 7), ERROR_SUCCESS);

    char buffer[8] = "-------";
    // Four bytes of room are too few for seven: the call fails, reports the size needed and leaves
    // the dashes alone.
    DWORD type = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "name", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    EXPECT_STREQ(buffer, "-------");
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
        ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(buffer, "-------");
    // Without a buffer the same question succeeds and only gives the size, even though size comes
    // in as 0.
    size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key, "NAME", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(size, 7u);
    EXPECT_STREQ(buffer, "abcdef");

    EXPECT_EQ(RegDeleteValueA(key, "Name"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "Name"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST(Registry, KeysAreDeletedOnlyWithoutSubkeysAndListedByName)
{
    TempRegistry registry;
    // The keys are made out of order and in mixed case, so the listing below has to sort them
    // without case. "deep" lies one level further down and must not be listed.
    RegCloseKey(Create("Software\\T\\b"));
    RegCloseKey(Create("Software\\T\\A\\deep"));
    RegCloseKey(Create("Software\\T\\c"));
    HKEY parent = Create("Software\\T");

    std::vector<std::string> names;
    char name[16];
    for (DWORD i = 0;; ++i) {
        // The length goes in as the room in the buffer and comes back as the length of the name
        // without its NUL, so it has to be set again for every call.
        DWORD length = sizeof name;
        LONG status = RegEnumKeyExA(parent, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(length, std::strlen(name));
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c"}));
    // One byte holds only the NUL; "A" needs two.
    DWORD length = 1;
    EXPECT_EQ(RegEnumKeyExA(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    // "A" still holds "deep", so it cannot go until that subkey has been deleted.
    EXPECT_EQ(RegDeleteKeyA(parent, "a"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(parent, "A\\DEEP"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(parent, "a"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(parent, "a"), ERROR_FILE_NOT_FOUND);

    // The handle outlives its key: writing through it reports the deletion, but it still has to be
    // closed, which works exactly once.
    HKEY child = Create("c", parent);
    EXPECT_EQ(RegDeleteKeyA(parent, "c"), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(child, "x", 1), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(child), ERROR_INVALID_HANDLE);
    RegCloseKey(parent);
}

TEST(Registry, RefusesBadNamesAndHandles)
{
    TempRegistry registry;
    HKEY key = nullptr;
    // Key names may have at most 255 characters, so this one is too long by one.
    const std::string tooLong(256, 'k');
    for (const char* path : {"a\\\\b", "\\a", "a\\", "a\nb", tooLong.c_str()})
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_BADKEY)
            << path;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A number that no call handed out must give an error code.
    EXPECT_EQ(SetDword(reinterpret_cast<HKEY>(std::uintptr_t(12345)), "x", 1), ERROR_INVALID_HANDLE);
    key = Create("k");
    EXPECT_EQ(SetDword(key, "two\nlines", 1), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
    // A .bad copy is made when a store with malformed lines is rewritten. None may appear here, as
    // the refused names must not have reached the file.
    EXPECT_FALSE(std::filesystem::exists(registry.File().string() + ".bad"));
}

TEST(Registry, ValuesSurviveIntoAnotherProcessAndBack)
{
    TempRegistry registry;
    HKEY key = Create(kAppKey);
    ASSERT_EQ(SetDword(key, "from parent", 7), ERROR_SUCCESS);
    // The parent has now looked at the store before the child changes it, so the read after the
    // child's end has to notice a file that changed in the meantime.
    EXPECT_EQ(ReadDword(kAppKey, "from child"), -1);

    int status = InChild([] {
        HKEY child = Create(kAppKey);
        bool ok = ReadDword(kAppKey, "from parent") == 7 && SetDword(child, "from child", 8) == ERROR_SUCCESS;
        // The child's checks reach the parent as its exit status alone, 0 or 1.
        _exit(ok ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadDword(kAppKey, "from child"), 8);
    EXPECT_EQ(ReadDword(kAppKey, "from parent"), 7);
    RegCloseKey(key);
}

TEST(Registry, ConcurrentWritersLoseNothing)
{
    TempRegistry registry;
    constexpr int kWriters = 4, kValues = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        // The children are started without waiting in between, so their writes overlap. A writer
        // that saved a tree read before another's change would drop that change, and some of the 4
        // * 25 = 100 values would be missing below.
        pid_t pid = fork();
        if (pid == 0) {
            HKEY key = Create(kAppKey);
            for (int v = 0; v < kValues; ++v)
                if (SetDword(key, ("w" + std::to_string(w) + "v" + std::to_string(v)).c_str(), DWORD(v)) !=
                    ERROR_SUCCESS)
                    _exit(1);
            _exit(0);
        }
        children.push_back(pid);
    }
    // The values are read only after every writer has ended.
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < kWriters; ++w)
        for (int v = 0; v < kValues; ++v)
            EXPECT_EQ(ReadDword(kAppKey, ("w" + std::to_string(w) + "v" + std::to_string(v)).c_str()), v);
}

TEST(Registry, StaysUsableInStaticDestructors)
{
    TempRegistry registry;
    int status = InChild([] {
        struct SavesAtExit {
            HKEY key = Create("Software\\Brakmoor\\Dravolinth2000\\3DViewWindow");
            ~SavesAtExit()
            {
                SetDword(key, "x", 640);
                RegCloseKey(key);
            }
        };
        static SavesAtExit window;
        // std::exit runs static destructors, unlike the _exit in InChild. The window's destructor
        // therefore writes while the process is already shutting down, and its handle must still
        // work then.
        std::exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadDword("Software\\Brakmoor\\Dravolinth2000\\3DViewWindow", "x"), 640);
}

TEST(Registry, CrashedWriteLeavesTheOldStore)
{
    TempRegistry registry;
    HKEY key = Create(kAppKey);
    ASSERT_EQ(SetDword(key, "kept", 1), ERROR_SUCCESS);
    std::string before = ReadFileBytes(registry.File());
    std::vector<BYTE> big(4096, 0xAB);

    // The file size limit kills the writer in the middle of its write.
    int status = InChild([&] {
        // The limit leaves 100 bytes beyond the present store, while the new value alone has 4096,
        // so the write crosses it partway.
        rlimit limit{before.size() + 100, before.size() + 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        RegSetValueExA(key, "big", 0, REG_BINARY, big.data(), DWORD(big.size()));
    });
    // A child that ended normally would mean that the limit was not hit and the crash not tested.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadFileBytes(registry.File()), before);
    EXPECT_EQ(ReadDword(kAppKey, "kept"), 1);

    // With the signal ignored, the write fails like on a full disk.
    CapturedDebugOutput output;
    LONG result;
    {
        // The limit lasts only for this block, so the checks after it run without it.
        FileSizeLimit limit(before.size() + 100);
        result = RegSetValueExA(key, "big", 0, REG_BINARY, big.data(), DWORD(big.size()));
    }
    EXPECT_EQ(result, ERROR_REGISTRY_IO_FAILED);
    EXPECT_NE(output.Text().find("cannot write"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(registry.File()), before);
    DWORD size = 0;
    // The failed value must not stay behind in memory either: the handle still works, but does not
    // find it.
    EXPECT_EQ(RegQueryValueExA(key, "big", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST(Registry, MalformedStoreIsKeptBeforeItIsRewritten)
{
    TempRegistry registry;
    const std::string text = "REGEDIT4\n[HKEY_CURRENT_USER\\k]\n\"good\"=dword:5\n\"bad\"=dword:zz\n";
    WriteFileBytes(registry.File(), text);
    CapturedDebugOutput output;
    EXPECT_EQ(ReadDword("k", "good"), 5);
    EXPECT_NE(output.Text().find("registry.reg, line 4: malformed dword"), std::string::npos) << output.Text();

    HKEY key = Create("k");
    // This first change rewrites the file, so the text as it was found must be set aside before.
    EXPECT_EQ(SetDword(key, "new", 6), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(ReadFileBytes(registry.File().string() + ".bad"), text);
    EXPECT_EQ(ReadDword("k", "good"), 5);
    EXPECT_EQ(ReadDword("k", "new"), 6);
}

// A store that another user owns: the test's user (root) drops to nobody in a
// child, which cannot read it until the owner opens it to everyone.
TEST(Registry, AStoreThatCannotBeReadIsNeverReplaced)
{
    // Only root can take on another user's identity.
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    TempRegistry registry;
    HKEY key = Create(kAppKey);
    ASSERT_EQ(SetDword(key, "kept", 1), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string store = registry.File().string();
    const std::string before = ReadFileBytes(store);
    // The folder and the lock file are opened to everyone and the store only to its owner, so
    // reading the store is the one step that fails for the child.
    chmod(registry.File().parent_path().c_str(), 0777);
    chmod((store + ".lock").c_str(), 0666);
    chmod(store.c_str(), 0600);
    {
        // the child starts as a program would, with nothing of the store read yet
        TempRegistry elsewhere;
        ReadDword(kAppKey, "kept");
    }

    // One pipe carries the child's failed checks to the parent, the other the parent's signal to
    // go on.
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // Each failed check writes its name; a lone "." ends the first part.
        auto say = [&](const std::string& text) { (void)!write(toParent[1], text.data(), text.size()); };
        auto check = [&](bool ok, const char* what) {
            if (!ok)
                say(std::string(what) + "; ");
        };
        // The group has to change first: once the user is no longer root, setgid would be refused.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            say("cannot become nobody; ");
        {
            CapturedDebugOutput output;
            check(ReadDword(kAppKey, "kept") == -1, "the defaults are not read");
            HKEY other = nullptr;
            // Creating a key must fail here. A store written from the defaults would replace the
            // file and lose "kept".
            check(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &other, nullptr) == ERROR_REGISTRY_IO_FAILED,
                  "a key is created");
            check(ReadDword(kAppKey, "kept") == -1, "the defaults are not read again");
            check(RegistryStore::Instance().Unreadable() == std::strerror(EACCES), "the reason is not told");
            const std::string said = "registry.reg: cannot read: " + std::string(std::strerror(EACCES)) +
                                     "; the settings are the defaults, and nothing is written to it until it can "
                                     "be read";
            const std::string& text = output.Text();
            // Three calls have failed by now, yet the reason may appear just once; the second
            // search starts one character behind the first hit.
            const std::size_t first = text.find(said);
            check(first != std::string::npos, "why is not said");
            check(first == std::string::npos || text.find(said, first + 1) == std::string::npos, "said twice");
        }
        say(".");
        // The child waits here until the parent has checked the untouched file and opened it for
        // reading.
        char go = 0;
        (void)!read(toChild[0], &go, 1);
        {
            CapturedDebugOutput output;
            // The same process has to try the file again after its earlier failures and not stay
            // with the defaults.
            check(ReadDword(kAppKey, "kept") == 1, "the readable store is not read");
            check(RegistryStore::Instance().Unreadable().empty(), "still unreadable");
            HKEY app = nullptr;
            check(RegCreateKeyExA(HKEY_CURRENT_USER, kAppKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &app,
                                  nullptr) == ERROR_SUCCESS &&
                      SetDword(app, "new", 2) == ERROR_SUCCESS,
                  "the readable store is not written");
            check(output.Text().find("cannot") == std::string::npos, "a failure is said");
        }
        // Leaving closes the child's end of the pipe, which ends the parent's last read.
        _exit(0);
    }
    // The parent gives up its own copy of the writing end; as long as it held one, reading would
    // not end when the child exits.
    close(toParent[1]);
    close(toChild[0]);
    auto readUntil = [&](char end) {
        std::string text;
        char c = 0;
        // Stops at the end mark or when the child is gone, so a child that dies early cannot block
        // the test.
        while (read(toParent[0], &c, 1) == 1 && c != end)
            text += c;
        return text;
    };
    // Any text before the "." names the checks that failed in the child.
    EXPECT_EQ(readUntil('.'), "");
    EXPECT_EQ(ReadFileBytes(store), before);
    EXPECT_FALSE(std::filesystem::exists(store + ".bad"));

    // The child may now read the store but still not write into it. Its change can only succeed by
    // putting a new file in the old one's place, which the open folder allows.
    chmod(store.c_str(), 0644);
    (void)!write(toChild[1], "g", 1);
    // The child sends no NUL, so this reads until it exits.
    EXPECT_EQ(readUntil('\0'), "");
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(toParent[0]);
    close(toChild[1]);
    EXPECT_EQ(ReadDword(kAppKey, "kept"), 1);
    EXPECT_EQ(ReadDword(kAppKey, "new"), 2);
}

// Goes on one character after each hit, so overlapping ones count too: "aa" is found twice in
// "aaa".
std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A store in a folder the user may not enter: why it can be neither read nor
// locked is said once for as long as that lasts, and again when it comes back.
TEST(Registry, AStoreThatCannotBeLockedIsToldOnce)
{
    TempRegistry registry;
    HKEY key = Create(kAppKey);
    ASSERT_EQ(SetDword(key, "kept", 1), ERROR_SUCCESS);
    const std::string folder = registry.File().parent_path().string();
    const std::string denied = std::strerror(EACCES);
    CapturedDebugOutput output;
    // Reads and writes three times and expects the same status from each write. A message given on
    // every call would show up several times in the counts below.
    auto useTheSettings = [&](LONG change) {
        for (DWORD i = 0; i < 3; ++i) {
            ReadDword(kAppKey, "kept");
            EXPECT_EQ(SetDword(key, "new", i), change);
        }
    };
    {
        PermissionChecks checks;
        chmod(folder.c_str(), 0);
        useTheSettings(ERROR_REGISTRY_IO_FAILED);
        chmod(folder.c_str(), 0700);
        // The key handle opened before works again without being reopened, and this success ends
        // the first spell, so that the next one is told anew.
        useTheSettings(ERROR_SUCCESS);
        EXPECT_EQ(CountOf(output.Text(), "cannot lock: " + denied), 1u) << output.Text();
        EXPECT_EQ(CountOf(output.Text(), "cannot read: " + denied), 1u) << output.Text();
        chmod(folder.c_str(), 0);
        useTheSettings(ERROR_REGISTRY_IO_FAILED);
        chmod(folder.c_str(), 0700);
    }
    EXPECT_EQ(CountOf(output.Text(), "Registry store " + registry.File().string() + ": cannot lock: " + denied + "\n"),
              2u)
        << output.Text();
    EXPECT_EQ(CountOf(output.Text(), "cannot read: " + denied), 2u) << output.Text();
    // Two spells with one message for locking and one for reading make four; no other failure may
    // be reported.
    EXPECT_EQ(CountOf(output.Text(), "cannot"), 4u) << output.Text();
    // The last round that was accepted wrote 0, 1 and 2, so 2 is left.
    EXPECT_EQ(ReadDword(kAppKey, "new"), 2);
    RegCloseKey(key);
}

TEST(Registry, StoreFileFollowsTheEnvironment)
{
    // The file variable comes first, then the config folder, then HOME. A relative config folder
    // is passed over, as the third row shows; a null entry leaves its variable unset.
    struct Case {
        const char* file;
        const char* config;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/tmp/r.reg", "/xdg", "/home/u", "/tmp/r.reg"},
        {nullptr, "/xdg", "/home/u", "/xdg/Dravolinth2000/registry.reg"},
        {"", "relative", "/home/u", "/home/u/.config/Dravolinth2000/registry.reg"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/Dravolinth2000/registry.reg"},
    };
    TempRegistry restoresTheFile;
    // The values are copied because the pointers from getenv need not survive the changes below.
    std::string oldConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    auto put = [](const char* name, const char* value) {
        value ? setenv(name, value, 1) : unsetenv(name);
    };
    for (const Case& c : cases) {
        put("DRAVOLINTH_REGISTRY_FILE", c.file);
        put("XDG_CONFIG_HOME", c.config);
        put("HOME", c.home);
        EXPECT_EQ(RegistryStoreFilePath(), c.expected);
    }
    put("XDG_CONFIG_HOME", oldConfig.empty() ? nullptr : oldConfig.c_str());
    put("HOME", oldHome.empty() ? nullptr : oldHome.c_str());
}
