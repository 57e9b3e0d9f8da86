#include "platform/camera/screen.h"

#include "platform/engine/engine.h"

namespace tt {
namespace {

// Every writer of the size links this file, so a reset puts the default size back for whoever
// changed it (a test's own size, a window's last one).
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetHook([] { Screen::ResetForTesting(); }), true);

}  // namespace

void Screen::SetSize(int w, int h) {
    width = w < 1 ? 1 : w;
    height = h < 1 ? 1 : h;
}

}  // namespace tt
