/*
 * Passes storage and log requests to the page's ttPage object; without that object a flush does
 * nothing and full logging reads as off.
 */
#include <emscripten/emscripten.h>

#include <string>

#include "platform/engine/file_io.h"
#include "platform/window/browser/browser.h"

namespace tt::browser {
namespace {

// clang-format off
EM_JS(void, TtFlushStorage, (), {
    if (Module.ttPage) Module.ttPage.flushStorage();
});
EM_JS(int, TtLogEveryLine, (), {
    return Module.ttPage && Module.ttPage.logEveryLine ? 1 : 0;
});
// clang-format on

}  // namespace

void FlushStorage() { TtFlushStorage(); }

void FlushStorageAfterEveryWrite() {
    // The written file's path is ignored because a flush takes no path.
    FileIo::SetWrittenHook([](const std::string&) { FlushStorage(); });
}

bool LogEveryLine() { return TtLogEveryLine() != 0; }

}  // namespace tt::browser
