/*
 * Defines the pointers listed in TT_GL_FUNCTIONS, null at first, then looks each up by its "gl"
 * name in list order and stops at the first one not found.
 */
#include "platform/render/gl.h"

#include <string>

namespace tt::render::gl {

#define TT_GL_DEFINE(type, name) type name = nullptr;
TT_GL_FUNCTIONS(TT_GL_DEFINE)
#undef TT_GL_DEFINE

bool Load(ProcLoader getProc, const char** missing) {
#define TT_GL_LOAD(type, name)                          \
    name = reinterpret_cast<type>(getProc("gl" #name)); \
    if (!name) {                                        \
        if (missing) *missing = "gl" #name;             \
        return false;                                   \
    }
    TT_GL_FUNCTIONS(TT_GL_LOAD)
#undef TT_GL_LOAD
    return true;
}

}  // namespace tt::render::gl
