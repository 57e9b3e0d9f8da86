#include "platform/engine/data_folder_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tt {
namespace {

struct Held {
    int fd = -1;         // the open folder the lock sits on; closing it releases the lock
    std::string folder;  // as it was named to Acquire
};

Held& State() {
    static Held held;
    return held;
}

bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

bool DataFolderLock::Acquire(const std::string& folder, std::string* error) {
    Held& h = State();
    if (h.fd >= 0 && h.folder == folder) return true;
    Release();
    // The folder itself carries the lock: nothing is created in it, and close-on-exec keeps a
    // child process from holding the lock on after this one ends.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail(error, "cannot open the data folder " + folder + ": " + std::strerror(errno));
    // The web build's C library grants every lock at once: in a page, one game owns the
    // storage; two node processes on one folder are not kept apart.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int errorNumber = errno;
        ::close(fd);
        if (errorNumber == EWOULDBLOCK)
            return Fail(error, "the data folder " + folder +
                                   " is in use by another towertide process; end it or choose another folder "
                                   "with --data-dir");
        return Fail(error, "cannot lock the data folder " + folder + ": " + std::strerror(errorNumber));
    }
    h.fd = fd;
    h.folder = folder;
    return true;
}

void DataFolderLock::Release() {
    Held& h = State();
    if (h.fd >= 0) ::close(h.fd);
    h.fd = -1;
    h.folder.clear();
}

const std::string& DataFolderLock::HeldFolder() { return State().folder; }

}  // namespace tt
