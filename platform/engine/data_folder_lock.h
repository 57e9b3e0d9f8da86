#pragma once
// DataFolderLock: one process at a time plays on a data folder. Two games writing the same save
// lose each other's progress (the later save wins whole), so the first process takes an
// exclusive advisory lock on the folder itself for as long as it lives, and a second one is
// refused at start. The kernel drops the lock when the process ends however it ends, so a crash
// or a SIGKILL never leaves the folder locked, and no lock file is left behind to clean up.
#include <string>

namespace tt {

class DataFolderLock {
public:
    // Locks `folder` (which must exist) for the rest of the process. True when this process holds
    // the lock (again, for a folder it holds already); false with `error` naming the folder and
    // the reason when another process holds it or the folder cannot be opened. Taking another
    // folder's lock releases the one held before.
    static bool Acquire(const std::string& folder, std::string* error = nullptr);
    // Gives the lock up (tests; the process's end does it otherwise).
    static void Release();
    // The folder whose lock this process holds, or empty.
    static const std::string& HeldFolder();
};

}  // namespace tt
