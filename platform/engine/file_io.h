#pragma once
// FileIo: the one door through which the game writes to disk. Whole-file reads, atomic whole-file
// writes (a reader never sees half a file, and a failed write leaves the old file as it was),
// and the small moves the save code needs. Nothing here throws; failures return false and, where
// asked, a reason text.
#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace tt {

class FileIo {
public:
    // The whole content of the regular file at `path`. False (and `out` left empty) if it does
    // not exist, is not a regular file or cannot be read.
    static bool ReadWholeFile(const std::string& path, std::string& out, std::string* error = nullptr);

    // Replaces the file at `path` with exactly `bytes`: writes "<path>.tmp-<pid>" in the same
    // folder, flushes it to the disk, renames it over `path` and flushes the folder. On failure
    // the previous file is untouched, the temporary file is removed and `error` says why.
    static bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

    // True if `path` names a regular file (or a link to one).
    static bool FileExists(const std::string& path);
    // True if anything at all exists at `path` (file, folder, dangling link).
    static bool PathExists(const std::string& path);
    // Renames `from` to `to`, replacing a file at `to`.
    static bool RenameFile(const std::string& from, const std::string& to, std::string* error = nullptr);
    // Removes the file at `path`; a file that is already gone counts as removed.
    static bool RemoveFile(const std::string& path, std::string* error = nullptr);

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

    // Called with the path after every successful WriteFileAtomic and RenameFile (MoveAside
    // included). Where the data folder lives in memory and is copied to lasting storage
    // separately (the browser), the hook starts that copy, so no save is lost with the page.
    // Pass nullptr to clear it.
    using WrittenHook = std::function<void(const std::string& path)>;
    static void SetWrittenHook(WrittenHook hook);
};

}  // namespace tt
