#pragma once
// The renderer's shader programs: their GLSL sources, written inside what OpenGL 3.3 core and
// OpenGL ES 3.0 share (so a browser's WebGL 2 runs them too), and their compile and link. The
// sources carry no version line: the preamble put in front of every stage is the one place
// that differs between the two.
#include <array>
#include <string>

#include "platform/render/draw_list.h"

namespace tt::render {

// What every stage starts with on desktop OpenGL, and on OpenGL ES and WebGL 2 (there fragment
// stages have no default float precision, so both defaults are set).
inline constexpr const char* kDesktopPreamble = "#version 330 core\n";
inline constexpr const char* kEsPreamble = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// The preamble for the current context: the ES one when its version string names OpenGL ES.
// Read from the first context it is asked on.
const char* ContextPreamble();

using WorldPrograms = std::array<unsigned, kShadeCount>;  // a world program for each Shade

struct ShaderPrograms {
    WorldPrograms shade{};  // the world program built for each Shade
    unsigned line = 0;      // world-space lines, trails and path strips
    unsigned ui = 0;        // UI rectangles, glyphs and sprites
};

// Compiles and links every program in the current context with `preamble` in front of each
// stage. False with the compiler's or linker's message in `error`; nothing is left behind then.
bool BuildPrograms(const char* preamble, ShaderPrograms& out, std::string* error);
// Frees the programs that were built; the context must still be current.
void DeletePrograms(ShaderPrograms& programs);

// The uniform block binding point the batched world programs read their instances from.
inline constexpr unsigned kInstanceBlockBinding = 0;
// The world programs that draw up to `batch` instances in one plain draw, their instances read
// from the uniform block at kInstanceBlockBinding (the model matrix's columns and the colour,
// std140, which is an Instance's own layout) and each vertex's copy of the shape from
// attribute 2. False with the reason in `error`; nothing is left behind then.
bool BuildBatchedWorldPrograms(const char* preamble, int batch, WorldPrograms& out, std::string* error);
void DeleteWorldPrograms(WorldPrograms& programs);

}  // namespace tt::render
