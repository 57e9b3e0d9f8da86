#pragma once
// The UI font: one TrueType face baked once into an alpha atlas, and text laid out into glyph
// quads in screen pixels (y up). Layout needs no graphics context; the renderer uploads the atlas.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"

namespace tt::render {

struct GlyphQuad {
    glm::vec2 min{0.0f}, max{0.0f};      // screen pixels, origin bottom left
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};  // atlas coordinates; uvMin is the top-left texel
    bool sprite = false;                 // an inline sprite (a coin) rather than a glyph
    int spriteIndex = -1;                // which sprite, for sprite quads
};

class Font {
public:
    static constexpr int kAtlasSize = 1024;      // pixels on each side of the atlas
    static constexpr float kBakeHeight = 64.0f;  // pixel height the glyphs are baked at
    static constexpr uint32_t kFirstChar = 32;   // space; the atlas covers Latin-1 up to 255
    static constexpr uint32_t kCharCount = 224;

    // Reads and bakes the face; false with the reason in `error` when the file is unusable.
    bool Load(const std::string& path, std::string* error);
    bool loaded() const { return !atlas_.empty(); }
    const std::vector<uint8_t>& atlas() const { return atlas_; }

    // Pixels the pen moves for `codepoint` at `pixelSize`; unknown characters draw as '?'.
    float Advance(uint32_t codepoint, float pixelSize) const;
    float Ascent(float pixelSize) const { return ascent_ * pixelSize / kBakeHeight; }
    // The width of a line of runs; an inline sprite is as wide as the text is tall.
    float LineWidth(const std::vector<TextRun>& line, float pixelSize) const;

    // Lays out `runs` in `rect` at `pixelSize`: lines split at '\n', placed by `alignment`.
    std::vector<GlyphQuad> Layout(const std::vector<TextRun>& runs, float pixelSize, TextAlignment alignment,
                                  const UiRect& rect) const;

private:
    struct Baked {
        uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // atlas rectangle
        float xoff = 0, yoff = 0, xadvance = 0;   // at kBakeHeight, y down from the baseline
    };
    const Baked& BakedFor(uint32_t codepoint) const;
    void AddLine(const std::vector<TextRun>& line, float pixelSize, glm::vec2 pen, std::vector<GlyphQuad>& out) const;

    std::vector<uint8_t> atlas_;  // kAtlasSize² coverage values, row 0 at the top
    std::vector<Baked> baked_;    // kCharCount entries from kFirstChar
    float ascent_ = 0.0f;         // baseline below the top of a line, at kBakeHeight
};

// UTF-8 to code points; malformed bytes become '?'.
std::vector<uint32_t> DecodeUtf8(std::string_view text);
// The runs split into lines at '\n' (the newline itself is dropped).
std::vector<std::vector<TextRun>> SplitLines(const std::vector<TextRun>& runs);

}  // namespace tt::render
