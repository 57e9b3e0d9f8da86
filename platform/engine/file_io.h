#pragma once
// FileIo: the one door through which the game writes to disk. Whole-file reads, atomic whole-file
// writes (a reader never sees half a file, and a failed write leaves the old file as it was),
// appends, and the small moves the save code needs. Nothing here throws; failures return false
// and, where asked, a reason text that names the path and the system's reason.
//
// What the game opens is never trusted to be what its name says: a write never follows a
// symbolic link, never waits on a FIFO or a device, and only ever lands in a regular file; a read
// takes regular files only (through a link is fine: reading cannot harm its target) and refuses
// one larger than the caller's cap before reading a byte of it.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace tt {

class FileIo {
public:
    // A read without a size cap.
    static constexpr size_t kNoSizeLimit = SIZE_MAX;

    // Why a read found nothing to read.
    enum class ReadFault {
        None,
        Missing,     // nothing at the path
        NotRegular,  // a folder, a FIFO, a device, a socket
        Refused,     // the system refused the open or the read (permissions, I/O error, ...)
        TooLarge,    // a regular file larger than the caller's cap
    };

    // The whole content of the regular file at `path`, at most `maxBytes` of it. False (and
    // `out` left empty) if it does not exist, is not a regular file, cannot be read or is larger
    // than `maxBytes`; `fault` says which.
    static bool ReadWholeFile(const std::string& path, std::string& out, std::string* error = nullptr,
                              size_t maxBytes = kNoSizeLimit, ReadFault* fault = nullptr);

    // Hands each line of the regular file at `path` to `onLine` in order, without its line
    // break, holding one line at a time. Stops with false and a reason at a file larger than
    // `maxBytes`, at a line longer than `maxLineBytes`, or when `onLine` returns false (the
    // callback then keeps its own reason; `error` stays empty).
    static bool ReadLines(const std::string& path, size_t maxBytes, size_t maxLineBytes,
                          const std::function<bool(std::string_view line)>& onLine, std::string* error = nullptr,
                          ReadFault* fault = nullptr);

    // Replaces the file at `path` with exactly `bytes`: writes a new temporary file
    // "<path>.tmp-<random>" in the same folder (created afresh, so nothing planted under that
    // name is followed or reused), flushes it to the disk, renames it over `path` and flushes
    // the folder. On failure the previous file is untouched, the temporary file is removed and
    // `error` says why.
    static bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

    // How a file the game writes in place is opened.
    enum class WriteMode {
        Append,   // kept, written at its end
        Replace,  // emptied first
    };
    // Opens (creating if need be, mode 0644) the file at `path` for writing: not through a
    // symbolic link, not waiting for a reader of a FIFO, and only when it is a regular file.
    // Returns the descriptor (close-on-exec, blocking again once it is known to be a regular
    // file) or -1 with `error` naming the path and what it is instead.
    static int OpenForWriting(const std::string& path, WriteMode mode, std::string* error = nullptr);
    // Appends `bytes` to the file at `path`, opened as OpenForWriting does. When the file has
    // reached `rotateAtBytes` already (0: never), it first becomes "<path>.1", replacing an older
    // one, and `bytes` start a new file: at most two files of about that size are ever kept.
    static bool AppendToFile(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                             size_t rotateAtBytes = 0);
    // Writes `bytes` as the whole content of the file at `path`, opened as OpenForWriting does
    // (not atomic: for files that are made again rather than kept, like screenshots).
    static bool WriteFileInPlace(const std::string& path, std::string_view bytes, std::string* error = nullptr);

    // True if `path` names a regular file (or a link to one).
    static bool FileExists(const std::string& path);
    // True if anything at all exists at `path` (file, folder, dangling link).
    static bool PathExists(const std::string& path);
    // Renames `from` to `to`, replacing a file at `to`.
    static bool RenameFile(const std::string& from, const std::string& to, std::string* error = nullptr);
    // Removes the file at `path`; a file that is already gone counts as removed.
    static bool RemoveFile(const std::string& path, std::string* error = nullptr);
    // What is at `path`, for messages: "a regular file", "a folder", "a FIFO", "a symbolic
    // link", "a character device", "a block device", "a socket", or "nothing".
    static std::string KindOf(const std::string& path);

    // The first free name of the form "<path>.<tag>-<UTC time as 20261222T235959Z>", with "-1",
    // "-2", ... appended while that name is taken. Empty if no free name is found.
    static std::string AsideName(const std::string& path, std::string_view tag, std::time_t utcNow);
    // Moves the file at `path` to AsideName(path, tag, now) so that nothing is lost. On success
    // `movedTo` receives the new name.
    static bool MoveAside(const std::string& path, std::string_view tag, std::string* movedTo,
                          std::string* error = nullptr);

    // Test seam for a failing disk. While a fault is set, WriteFileAtomic writes the temporary
    // file one byte at a time and asks the fault before each byte, with the number of bytes
    // already written; true makes that write fail as if the disk were full. It is asked once more
    // with the full size before the data is flushed; true there fails the flush as an I/O error.
    // Pass nullptr to clear it.
    using WriteFault = std::function<bool(size_t bytesSoFar)>;
    static void SetWriteFaultForTesting(WriteFault fault);
    // Test seam for the temporary file's name: while set, WriteFileAtomic takes the random part
    // of the name from it instead of the system's random source. Pass nullptr to clear it.
    using TemporarySuffix = std::function<std::string()>;
    static void SetTemporarySuffixForTesting(TemporarySuffix suffix);

    // Called with the path after every successful WriteFileAtomic and RenameFile (MoveAside
    // included). Where the data folder lives in memory and is copied to lasting storage
    // separately (the browser), the hook starts that copy, so no save is lost with the page.
    // Pass nullptr to clear it.
    using WrittenHook = std::function<void(const std::string& path)>;
    static void SetWrittenHook(WrittenHook hook);
};

}  // namespace tt
