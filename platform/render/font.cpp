/*
 * Turns a TrueType file into a glyph atlas with stb_truetype, and text runs into quads that sample
 * it. Load fills the atlas, the glyph table and the ascent, which the layout code only reads;
 * without a glyph table Layout returns no quads. Layout splits the runs into lines, measures each
 * with LineWidth to find its left edge, and has AddLine place quads along a moving pen. Measuring
 * and placing must use the same advances, or centred and right-aligned text drifts.
 */
#include "platform/render/font.h"

#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace tt::render {
namespace {

constexpr float kLineSpacing = 1.2f;  // line height over font size
constexpr float kSpriteGap = 0.08f;   // space either side of an inline sprite, over font size

}  // namespace

std::vector<uint32_t> DecodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the number of continuation bytes: 0xxxxxxx none, 110xxxxx
        // one, 1110xxxx two, 11110xxx three. Other bytes, such as a stray 10xxxxxx, give -1 and
        // become '?'.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        // The shifted mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // extra bytes. For C3 A9, 0xC3 gives 3, and (3 << 6) | 0x29 is 0xE9.
        uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((d >> 6) != 2) ok = false;
            cp = (cp << 6) | (d & 0x3Fu);
        }
        // A broken sequence costs one '?' and one byte, so the byte after it is decoded afresh: C3
        // 41 gives '?' then 'A'.
        out.push_back(ok ? cp : '?');
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}

// A run without a newline continues the current line, so one line can mix several runs and
// sprites. Empty pieces are dropped but their lines stay: "a\n\nb" gives three lines with an empty
// middle one, and no runs at all give one empty line.
std::vector<std::vector<TextRun>> SplitLines(const std::vector<TextRun>& runs) {
    std::vector<std::vector<TextRun>> lines(1);
    for (const TextRun& run : runs) {
        if (run.kind == TextRunKind::Sprite) {
            lines.back().push_back(run);
            continue;
        }
        size_t start = 0;
        for (size_t nl = run.text.find('\n'); nl != std::string::npos; nl = run.text.find('\n', start)) {
            if (nl > start) lines.back().push_back({TextRunKind::Text, run.text.substr(start, nl - start), -1});
            lines.emplace_back();
            start = nl + 1;
        }
        if (start < run.text.size()) lines.back().push_back({TextRunKind::Text, run.text.substr(start), -1});
    }
    return lines;
}

bool Font::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // stb_truetype keeps a pointer into the file's bytes here, so info is usable only while file
    // is alive. A failed load returns before any member changes.
    stbtt_fontinfo info;
    if (file.empty() || !stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0))) {
        if (error) *error = "cannot read the font " + path;
        return false;
    }
    std::vector<stbtt_bakedchar> chars(kCharCount);
    atlas_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    stbtt_BakeFontBitmap(file.data(), 0, kBakeHeight, atlas_.data(), kAtlasSize, kAtlasSize,
                         static_cast<int>(kFirstChar), static_cast<int>(kCharCount), chars.data());
    baked_.clear();
    for (const stbtt_bakedchar& b : chars) baked_.push_back({b.x0, b.y0, b.x1, b.y1, b.xoff, b.yoff, b.xadvance});
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    ascent_ = static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&info, kBakeHeight);
    return true;
}

const Font::Baked& Font::BakedFor(uint32_t codepoint) const {
    // Code points outside 32..255 use the '?' entry, at index 31. The table must not be empty
    // here; Advance and Layout check that first.
    if (codepoint < kFirstChar || codepoint >= kFirstChar + kCharCount) codepoint = '?';
    return baked_[codepoint - kFirstChar];
}

float Font::Advance(uint32_t codepoint, float pixelSize) const {
    if (baked_.empty()) return 0.0f;
    return BakedFor(codepoint).xadvance * pixelSize / kBakeHeight;
}

float Font::LineWidth(const std::vector<TextRun>& line, float pixelSize) const {
    float w = 0.0f;
    for (const TextRun& run : line) {
        if (run.kind == TextRunKind::Sprite) {
            // 1.16 times the font size, the same step AddLine moves the pen for a sprite.
            w += pixelSize * (1.0f + 2.0f * kSpriteGap);
            continue;
        }
        for (uint32_t cp : DecodeUtf8(run.text)) w += Advance(cp, pixelSize);
    }
    return w;
}

void Font::AddLine(const std::vector<TextRun>& line, float pixelSize, glm::vec2 pen,
                   std::vector<GlyphQuad>& out) const {
    const float s = pixelSize / kBakeHeight;
    const float inv = 1.0f / static_cast<float>(kAtlasSize);
    for (const TextRun& run : line) {
        if (run.kind == TextRunKind::Sprite) {
            // The sprite sits on the baseline and reaches up to about the cap height.
            GlyphQuad q;
            q.sprite = true;
            q.spriteIndex = run.spriteIndex;
            // At size 50 with the pen at (0, 0) the sprite covers x 4 to 48 and y -6 to 38, and
            // the pen then moves on by 58.
            q.min = {pen.x + pixelSize * kSpriteGap, pen.y - pixelSize * 0.12f};
            q.max = q.min + glm::vec2(pixelSize);
            q.max.y -= pixelSize * 0.12f;
            q.max.x -= pixelSize * 0.12f;
            out.push_back(q);
            pen.x += pixelSize * (1.0f + 2.0f * kSpriteGap);
            continue;
        }
        for (uint32_t cp : DecodeUtf8(run.text)) {
            const Baked& b = BakedFor(cp);
            // A glyph with an empty box, such as a space, adds no quad but still moves the pen.
            if (b.x1 > b.x0 && b.y1 > b.y0) {
                GlyphQuad q;
                // The table's y runs down and the screen's runs up, hence the subtractions. At
                // size 32, s is 0.5, so a glyph 44 high with yoff -40 reaches from 2 below the
                // baseline to 20 above it.
                q.min = {pen.x + b.xoff * s, pen.y - (b.yoff + static_cast<float>(b.y1 - b.y0)) * s};
                q.max = {q.min.x + static_cast<float>(b.x1 - b.x0) * s, pen.y - b.yoff * s};
                q.uvMin = {static_cast<float>(b.x0) * inv, static_cast<float>(b.y0) * inv};
                q.uvMax = {static_cast<float>(b.x1) * inv, static_cast<float>(b.y1) * inv};
                out.push_back(q);
            }
            pen.x += b.xadvance * s;
        }
    }
}

std::vector<GlyphQuad> Font::Layout(const std::vector<TextRun>& runs, float pixelSize, TextAlignment alignment,
                                    const UiRect& rect) const {
    std::vector<GlyphQuad> out;
    if (baked_.empty() || pixelSize <= 0.0f) return out;
    const auto lines = SplitLines(runs);
    const float lineHeight = pixelSize * kLineSpacing;
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    // Relies on the alignment values running left to right, then top to bottom: 5 gives column 2
    // and row 1, the right edge at middle height.
    const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(alignment) / 3;     // 0 top, 1 middle, 2 bottom
    float top = rect.max.y;
    if (row == 1) top = rect.center().y + blockHeight * 0.5f;
    if (row == 2) top = rect.min.y + blockHeight;
    // The font's ascent at this size puts the baseline; the extra leading is shared above and below.
    const float firstBaseline = top - (lineHeight - pixelSize) * 0.5f - Ascent(pixelSize) * 0.9f;
    for (size_t i = 0; i < lines.size(); ++i) {
        const float width = LineWidth(lines[i], pixelSize);
        float x = rect.min.x;
        if (column == 1) x = rect.center().x - width * 0.5f;
        if (column == 2) x = rect.max.x - width;
        AddLine(lines[i], pixelSize, {x, firstBaseline - lineHeight * static_cast<float>(i)}, out);
    }
    return out;
}

}  // namespace tt::render
