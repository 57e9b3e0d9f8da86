// The page's entry. The page turns its URL options into a command line (?seed=1&level=0 ...) and
// mounts the browser's storage at the data folder before this runs; the shipped data and the
// font are packaged into the page's file system.
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/engine/log.h"
#include "platform/window/browser/browser.h"

namespace {

constexpr const char* kDataDir = "/data";        // where the page mounts its lasting storage
constexpr const char* kContentDir = "/content";  // the packaged content/ folder

bool Has(const std::vector<std::string>& args, const std::string& option) {
    for (const std::string& a : args)
        if (a == option) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The console shows warnings and errors; ?log=1 shows every line.
    tt::Log::SetStderrLevel(tt::browser::LogEveryLine() ? tt::LogLevel::Info : tt::LogLevel::Warning);
    tt::browser::FlushStorageAfterEveryWrite();
    std::vector<std::string> args(argv, argv + argc);
    if (!Has(args, "--data-dir")) args.insert(args.end(), {"--data-dir", kDataDir});
    if (!Has(args, "--content")) args.insert(args.end(), {"--content", kContentDir});
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    return tt::RunApp(static_cast<int>(args.size()), pointers.data());
}
