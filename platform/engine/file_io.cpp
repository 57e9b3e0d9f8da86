#include "platform/engine/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace tt {
namespace {

// Asked before each write while a test simulates a failing disk; empty in normal play.
FileIo::WriteFault& WriteFaultHook() {
    static FileIo::WriteFault hook;
    return hook;
}

// A reset mends the disk a test left failing; registered once, before main.
[[maybe_unused]] const bool kResetRegistered =
    (Engine::AddResetHook([] { FileIo::SetWriteFaultForTesting(nullptr); }), true);

// Told of every file replaced or renamed; empty unless the data folder needs copying elsewhere.
FileIo::WrittenHook& WrittenHookSlot() {
    static FileIo::WrittenHook hook;
    return hook;
}

void TellWritten(const std::string& path) {
    if (const FileIo::WrittenHook& hook = WrittenHookSlot()) hook(path);
}

bool Fail(std::string* error, std::string_view what, const std::string& path, int errorNumber) {
    if (error) *error = std::string(what) + " " + path + ": " + std::strerror(errorNumber);
    return false;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// One write(2) of up to `size` bytes, or the injected fault. Returns bytes written or -1 (errno).
ssize_t WriteSome(int fd, const char* data, size_t size, size_t bytesSoFar) {
    const FileIo::WriteFault& fault = WriteFaultHook();
    if (!fault) return ::write(fd, data, size);
    if (fault(bytesSoFar)) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, data, 1);
}

bool WriteAll(int fd, std::string_view bytes, const std::string& path, std::string* error) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = WriteSome(fd, bytes.data() + done, bytes.size() - done, done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(error, "cannot write", path, errno);
        done += static_cast<size_t>(n);
    }
    return true;
}

bool FlushToDisk(int fd, size_t size, const std::string& path, std::string* error) {
    const FileIo::WriteFault& fault = WriteFaultHook();
    if (fault && fault(size)) return Fail(error, "cannot flush", path, EIO);
    if (::fsync(fd) != 0) return Fail(error, "cannot flush", path, errno);
    return true;
}

// Writes and flushes the temporary file; on failure it is closed and removed.
bool WriteTemporary(const std::string& tmp, std::string_view bytes, std::string* error) {
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, "cannot create", tmp, errno);
    bool ok = WriteAll(fd, bytes, tmp, error) && FlushToDisk(fd, bytes.size(), tmp, error);
    if (::close(fd) != 0 && ok) ok = Fail(error, "cannot close", tmp, errno);
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

// Makes a rename in `folder` durable. The new file is already in place when this runs, so a
// failure only weakens the guarantee against power loss; it is logged, not returned.
void FlushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        Log::Warning("cannot flush the folder " + folder + ": " + std::strerror(errno));
    }
    if (fd >= 0) ::close(fd);
}

std::string UtcStamp(std::time_t utcNow) {
    std::tm parts{};
    gmtime_r(&utcNow, &parts);
    char text[32];
    const size_t n = std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return std::string(text, n);
}

}  // namespace

bool FileIo::ReadWholeFile(const std::string& path, std::string& out, std::string* error) {
    out.clear();
    // O_NONBLOCK keeps a pipe or device planted at `path` from hanging the game; it has no
    // effect on regular files, and anything else is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Fail(error, "cannot open", path, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int errorNumber = errno;
        ::close(fd);
        return Fail(error, "cannot read", path, errorNumber);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return Fail(error, "cannot read", path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int errorNumber = errno;
            ::close(fd);
            out.clear();
            return Fail(error, "cannot read", path, errorNumber);
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool FileIo::WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error) {
    const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    if (!WriteTemporary(tmp, bytes, error)) return false;
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int errorNumber = errno;
        ::unlink(tmp.c_str());
        return Fail(error, "cannot replace", path, errorNumber);
    }
    FlushFolder(FolderOf(path));
    TellWritten(path);
    return true;
}

bool FileIo::FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FileIo::PathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool FileIo::RenameFile(const std::string& from, const std::string& to, std::string* error) {
    if (::rename(from.c_str(), to.c_str()) != 0) return Fail(error, "cannot rename", from + " to " + to, errno);
    FlushFolder(FolderOf(to));
    TellWritten(to);
    return true;
}

bool FileIo::RemoveFile(const std::string& path, std::string* error) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Fail(error, "cannot remove", path, errno);
    return true;
}

std::string FileIo::AsideName(const std::string& path, std::string_view tag, std::time_t utcNow) {
    const std::string base = path + "." + std::string(tag) + "-" + UtcStamp(utcNow);
    if (!PathExists(base)) return base;
    // The bound only stops an endless loop on a broken file system; a real folder never holds
    // a thousand unreadable files from the same second.
    for (int counter = 1; counter < 1000; ++counter) {
        std::string candidate = base + "-" + std::to_string(counter);
        if (!PathExists(candidate)) return candidate;
    }
    return {};
}

bool FileIo::MoveAside(const std::string& path, std::string_view tag, std::string* movedTo, std::string* error) {
    const std::string target = AsideName(path, tag, std::time(nullptr));
    if (target.empty()) return Fail(error, "no free name to move aside", path, EEXIST);
    if (!RenameFile(path, target, error)) return false;
    if (movedTo) *movedTo = target;
    return true;
}

void FileIo::SetWriteFaultForTesting(WriteFault fault) { WriteFaultHook() = std::move(fault); }

void FileIo::SetWrittenHook(WrittenHook hook) { WrittenHookSlot() = std::move(hook); }

}  // namespace tt
