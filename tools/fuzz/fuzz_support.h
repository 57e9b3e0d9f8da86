#pragma once
// What the fuzzers share: a finding that stops the run with a message, and a scratch folder for
// the readers that only take a path. Nothing here is part of the game.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tt::fuzz {

// A broken promise of a reader. abort() makes libFuzzer keep the input as a crash file, and
// unlike assert() it stays on in optimised builds.
[[noreturn]] inline void Finding(std::string_view what, std::string_view detail = {}) {
    std::fprintf(stderr, "FINDING: %.*s\n", static_cast<int>(what.size()), what.data());
    if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline void Require(bool holds, std::string_view what, std::string_view detail = {}) {
    if (!holds) Finding(what, detail);
}

// One folder per fuzzer process, in memory when /dev/shm is there, removed when the process
// ends normally. Parallel jobs each get their own, so their files never meet.
class ScratchFolder {
public:
    ScratchFolder() {
        namespace fs = std::filesystem;
        const char* tmp = std::getenv("TMPDIR");
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::path(tmp ? tmp : "/tmp");
        std::string pattern = (base / "tt-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) Finding("cannot create a scratch folder", pattern);
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Replaces the file at `relative` with exactly `bytes`; returns its full path.
    std::string Write(const std::filesystem::path& relative, std::string_view bytes) const {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) Finding("cannot write the scratch file", file.string());
        return file.string();
    }

private:
    std::filesystem::path path_;
};

}  // namespace tt::fuzz
