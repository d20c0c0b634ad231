#pragma once
#include "platform/win32/RegistryTree.h"
#include "platform/win32/WinTypes.h"

#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>

// The persistent registry store: one REGEDIT4 text file, by default
// $XDG_CONFIG_HOME/Dravolinth2000/registry.reg (XDG_CONFIG_HOME defaults to
// ~/.config); DRAVOLINTH_REGISTRY_FILE names another file. The variable is
// read at every access, so tests can point each case at its own file.
//
// Reads see the file as it is on disk (it is read again when it changed).
// A change takes the lock file "<store>.lock", reads the store again, applies
// itself to what it read and writes the result to a temporary file that is
// renamed over the store, so concurrent writers lose nothing and a crash or
// a full disk leaves the previous store. A store file with malformed lines
// is kept as "<store>.bad" before it is first rewritten. A store file that
// exists but cannot be read (permission, I/O error) reads as empty and is
// never written, until it can be read again; why is reported once, and so is
// why the lock file cannot be had.
//
// The store is never destroyed, so it serves destructors of static objects.
class RegistryStore {
public:
    static RegistryStore& Instance();

    // fn sees the current contents; returns what fn returns.
    LONG Read(const std::function<LONG(const RegistryTree&)>& fn);
    // fn changes a fresh copy of the contents and returns ERROR_SUCCESS to
    // keep the change; ERROR_REGISTRY_IO_FAILED when it cannot be written.
    LONG Change(const std::function<LONG(RegistryTree&)>& fn);
    // Why the store file cannot be read (the system's reason); empty when it
    // can be read or does not exist.
    std::string Unreadable();

private:
    struct FileStamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp StampOf(const struct stat& info);

    RegistryStore() = default;
    void Refresh();
    // Reads the store file into tree; malformed when its text is bad or too
    // large, unreadable_ set when the file could not be read at all.
    void Load(const std::string& path, RegistryTree& tree, bool& malformed, FileStamp& stamp);
    void NoteUnreadable(const std::string& path, const std::string& reason);
    void NoteLockFailure(const std::string& path, const std::string& reason);

    std::mutex mutex_;
    std::string path_;
    FileStamp stamp_;
    RegistryTree tree_;
    std::string unreadable_;
    // The path and reason of the failure to read and to lock last reported,
    // so that each is said once.
    std::string readReported_;
    std::string lockReported_;
};

// Where the store is now.
std::string RegistryStoreFilePath();
