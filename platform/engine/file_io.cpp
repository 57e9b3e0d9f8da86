#include "platform/engine/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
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

// Gives the random part of temporary names while a test fixes them; empty in normal play.
FileIo::TemporarySuffix& TemporarySuffixHook() {
    static FileIo::TemporarySuffix hook;
    return hook;
}

// A reset mends the disk a test left failing and forgets a fixed temporary name; registered
// once, before main.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetHook([] {
                                                   FileIo::SetWriteFaultForTesting(nullptr);
                                                   FileIo::SetTemporarySuffixForTesting(nullptr);
                                               }),
                                               true);

// Told of every file replaced or renamed; empty unless the data folder needs copying elsewhere.
FileIo::WrittenHook& WrittenHookSlot() {
    static FileIo::WrittenHook hook;
    return hook;
}

void TellWritten(const std::string& path) {
    if (const FileIo::WrittenHook& hook = WrittenHookSlot()) hook(path);
}

bool FailWith(std::string* error, std::string_view what, const std::string& path, const std::string& reason) {
    if (error) *error = std::string(what) + " " + path + ": " + reason;
    return false;
}

bool Fail(std::string* error, std::string_view what, const std::string& path, int errorNumber) {
    return FailWith(error, what, path, std::strerror(errorNumber));
}

bool SetFault(FileIo::ReadFault* fault, FileIo::ReadFault kind) {
    if (fault) *fault = kind;
    return false;
}

const char* KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string NotRegular(mode_t mode) { return std::string("it is ") + KindOfMode(mode) + ", not a regular file"; }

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

// Sixteen hex digits from the system's random source, so that nobody can plant a file, a link
// or a folder under the next temporary name ahead of the game.
std::string RandomSuffix() {
    if (const FileIo::TemporarySuffix& hook = TemporarySuffixHook()) return hook();
    static std::random_device source;
    const uint64_t bits = (static_cast<uint64_t>(source()) << 32) ^ source();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

// A new temporary file beside `path`, created by this call alone: O_EXCL refuses anything already
// at the name (a link included, dangling or not) and O_NOFOLLOW any link. A taken name is tried
// again with another suffix a few times. Returns the descriptor, or -1 with `error` set.
int CreateTemporary(const std::string& path, std::string& tmp, std::string* error) {
    constexpr int kAttempts = 8;
    int errorNumber = EEXIST;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        tmp = path + ".tmp-" + RandomSuffix();
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        errorNumber = errno;
        if (errorNumber != EEXIST) break;
    }
    Fail(error, "cannot create", tmp, errorNumber);
    return -1;
}

// Writes and flushes a new temporary file; on failure it is closed and removed.
bool WriteTemporary(const std::string& path, std::string& tmp, std::string_view bytes, std::string* error) {
    const int fd = CreateTemporary(path, tmp, error);
    if (fd < 0) return false;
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

std::string TooLargeText(uint64_t size, size_t maxBytes) {
    return "it holds " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
           " such a file may hold";
}

// Opens a regular file for reading: O_NONBLOCK keeps a FIFO or device planted at `path` from
// hanging the game (no effect on regular files), and anything but a regular file or one above
// `maxBytes` is refused before a byte is read. Returns the descriptor and its size, or -1.
int OpenForReading(const std::string& path, size_t maxBytes, uint64_t& size, std::string* error,
                   FileIo::ReadFault* fault) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int errorNumber = errno;
        SetFault(fault, errorNumber == ENOENT ? FileIo::ReadFault::Missing : FileIo::ReadFault::Refused);
        Fail(error, "cannot open", path, errorNumber);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int errorNumber = errno;
        ::close(fd);
        SetFault(fault, FileIo::ReadFault::Refused);
        Fail(error, "cannot read", path, errorNumber);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        SetFault(fault, FileIo::ReadFault::NotRegular);
        FailWith(error, "cannot read", path, NotRegular(info.st_mode));
        return -1;
    }
    size = static_cast<uint64_t>(info.st_size);
    if (size > maxBytes) {
        ::close(fd);
        SetFault(fault, FileIo::ReadFault::TooLarge);
        FailWith(error, "cannot read", path, TooLargeText(size, maxBytes));
        return -1;
    }
    return fd;
}

// One read(2), retried when a signal interrupts it. Returns bytes read or -1 (errno).
ssize_t ReadSome(int fd, char* buffer, size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

}  // namespace

bool FileIo::ReadWholeFile(const std::string& path, std::string& out, std::string* error, size_t maxBytes,
                           ReadFault* fault) {
    out.clear();
    SetFault(fault, ReadFault::None);
    uint64_t size = 0;
    const int fd = OpenForReading(path, maxBytes, size, error, fault);
    if (fd < 0) return false;
    // The size is only a hint (the file may change while it is read); the cap is kept as read.
    out.reserve(static_cast<size_t>(std::min<uint64_t>(size, 64u << 20)));
    char buffer[8192];
    for (;;) {
        const ssize_t n = ReadSome(fd, buffer, sizeof buffer);
        if (n < 0) {
            const int errorNumber = errno;
            ::close(fd);
            out.clear();
            SetFault(fault, ReadFault::Refused);
            return Fail(error, "cannot read", path, errorNumber);
        }
        if (n == 0) break;
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            out.clear();
            SetFault(fault, ReadFault::TooLarge);
            return FailWith(error, "cannot read", path, TooLargeText(out.size() + static_cast<size_t>(n), maxBytes));
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool FileIo::ReadLines(const std::string& path, size_t maxBytes, size_t maxLineBytes,
                       const std::function<bool(std::string_view line)>& onLine, std::string* error, ReadFault* fault) {
    SetFault(fault, ReadFault::None);
    uint64_t size = 0;
    const int fd = OpenForReading(path, maxBytes, size, error, fault);
    if (fd < 0) return false;
    std::string line;
    size_t lineNo = 1;
    size_t total = 0;
    char buffer[65536];
    auto stop = [&](bool result) {
        ::close(fd);
        return result;
    };
    for (;;) {
        const ssize_t n = ReadSome(fd, buffer, sizeof buffer);
        if (n < 0) {
            SetFault(fault, ReadFault::Refused);
            return stop(Fail(error, "cannot read", path, errno));
        }
        if (n == 0) break;
        total += static_cast<size_t>(n);
        if (total > maxBytes) {
            SetFault(fault, ReadFault::TooLarge);
            return stop(FailWith(error, "cannot read", path, TooLargeText(total, maxBytes)));
        }
        for (const char* p = buffer; p < buffer + n;) {
            const char* end = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(buffer + n - p)));
            const char* until = end ? end : buffer + n;
            if (line.size() + static_cast<size_t>(until - p) > maxLineBytes) {
                SetFault(fault, ReadFault::TooLarge);
                return stop(FailWith(
                    error, "cannot read", path,
                    "line " + std::to_string(lineNo) + " is longer than " + std::to_string(maxLineBytes) + " bytes"));
            }
            line.append(p, until);
            if (!end) break;
            if (!onLine(line)) return stop(false);
            line.clear();
            ++lineNo;
            p = end + 1;
        }
    }
    if (!line.empty() && !onLine(line)) return stop(false);
    return stop(true);
}

bool FileIo::WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error) {
    std::string tmp;
    if (!WriteTemporary(path, tmp, bytes, error)) return false;
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int errorNumber = errno;
        ::unlink(tmp.c_str());
        return Fail(error, "cannot replace", path, errorNumber);
    }
    FlushFolder(FolderOf(path));
    TellWritten(path);
    return true;
}

int FileIo::OpenForWriting(const std::string& path, WriteMode mode, std::string* error) {
    const int flags =
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (mode == WriteMode::Append ? O_APPEND : 0);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        const int errorNumber = errno;
        // A link (ELOOP), a FIFO nobody reads (ENXIO) or a folder (EISDIR): say what is there.
        const std::string kind = KindOf(path);
        const bool named = (errorNumber == ELOOP || errorNumber == ENXIO || errorNumber == EISDIR) &&
                           kind != "nothing" && kind != "a regular file";
        if (named) FailWith(error, "cannot write", path, "it is " + kind + ", not a regular file");
        else Fail(error, "cannot open", path, errorNumber);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int errorNumber = errno;
        ::close(fd);
        Fail(error, "cannot write", path, errorNumber);
        return -1;
    }
    // A FIFO with a reader, or a device, opens; nothing is written to it.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        FailWith(error, "cannot write", path, NotRegular(info.st_mode));
        return -1;
    }
    if (mode == WriteMode::Replace && ::ftruncate(fd, 0) != 0) {
        const int errorNumber = errno;
        ::close(fd);
        Fail(error, "cannot empty", path, errorNumber);
        return -1;
    }
    // A regular file: writes may block as they always do on a disk.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

bool FileIo::AppendToFile(const std::string& path, std::string_view bytes, std::string* error, size_t rotateAtBytes) {
    int fd = OpenForWriting(path, WriteMode::Append, error);
    if (fd < 0) return false;
    struct stat info {};
    if (rotateAtBytes > 0 && ::fstat(fd, &info) == 0 && static_cast<uint64_t>(info.st_size) >= rotateAtBytes) {
        ::close(fd);
        if (!RenameFile(path, path + ".1", error)) return false;
        fd = OpenForWriting(path, WriteMode::Append, error);
        if (fd < 0) return false;
    }
    bool ok = WriteAll(fd, bytes, path, error);
    if (::close(fd) != 0 && ok) ok = Fail(error, "cannot close", path, errno);
    return ok;
}

bool FileIo::WriteFileInPlace(const std::string& path, std::string_view bytes, std::string* error) {
    const int fd = OpenForWriting(path, WriteMode::Replace, error);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes, path, error);
    if (::close(fd) != 0 && ok) ok = Fail(error, "cannot close", path, errno);
    return ok;
}

bool FileIo::FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FileIo::PathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string FileIo::KindOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "nothing";
    return KindOfMode(info.st_mode);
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

void FileIo::SetTemporarySuffixForTesting(TemporarySuffix suffix) { TemporarySuffixHook() = std::move(suffix); }

void FileIo::SetWrittenHook(WrittenHook hook) { WrittenHookSlot() = std::move(hook); }

}  // namespace tt
