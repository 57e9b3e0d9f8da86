/*
 * Computes the colours images and texts are drawn with, and splits text markup into character and
 * sprite runs. ParseRuns tries a tag at each '<' it reaches; the characters before a good tag
 * become a text run, while a failed tag simply stays in the pending stretch.
 */
#include "platform/ui/graphics.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/ui/canvas.h"

namespace tt {
namespace {

Color WithGroupAlpha(Color c, const GameObject* go) {
    c.a *= CanvasGroup::EffectiveAlpha(go);
    return c;
}

// Only `s` is lowered, so `prefix` must already be lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The sprite index of a "<sprite=N>" tag at the start of `s`, and the tag's length; 0 length
// when `s` does not start with a well-formed tag.
struct SpriteTag {
    int index = -1;
    size_t length = 0;
};

SpriteTag ReadSpriteTag(std::string_view s) {
    constexpr std::string_view kOpen = "<sprite=";
    if (!StartsWithNoCase(s, kOpen)) return {};
    size_t i = kOpen.size();
    long long value = 0;
    const size_t digitsStart = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        value = value * 10 + (s[i] - '0');
        // Checked after each digit, so `value` never exceeds int range before the next
        // multiplication and cannot overflow; 2147483648 makes the whole tag plain text.
        if (value > std::numeric_limits<int>::max()) return {};
        ++i;
    }
    if (i == digitsStart || i >= s.size() || s[i] != '>') return {};
    // For "<sprite=12>" the '>' is at offset 10, giving index 12 and length 11.
    return {static_cast<int>(value), i + 1};
}

void AppendText(std::vector<TextRun>& runs, std::string_view chars) {
    // A tag at the start or end of the text, or two tags in a row, leave an empty stretch here,
    // which must not become a run.
    if (chars.empty()) return;
    if (!runs.empty() && runs.back().kind == TextRunKind::Text) {
        runs.back().text.append(chars);
        return;
    }
    runs.push_back({TextRunKind::Text, std::string(chars), -1});
}

}  // namespace

float Image::clampedFillAmount() const { return std::clamp(fillAmount, 0.0f, 1.0f); }

Color Image::drawColor() const {
    const Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    return WithGroupAlpha(c, gameObject());
}

Color Text::drawColor() const { return WithGroupAlpha(color, gameObject()); }

// The returned reference is to the cache: a call after `text` changes replaces its contents.
const std::vector<TextRun>& Text::runs() const {
    if (!parsed_ || parsedText_ != text) {
        parsedText_ = text;
        runs_ = ParseRuns(parsedText_);
        parsed_ = true;
    }
    return runs_;
}

std::vector<TextRun> Text::ParseRuns(std::string_view text) {
    std::vector<TextRun> runs;
    size_t plainStart = 0;
    size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        const SpriteTag tag = ReadSpriteTag(text.substr(i));
        if (tag.length == 0) {
            // Moves on by one character only, so in "<<sprite=1>" the second '<' still starts a
            // tag and the first stays as text.
            ++i;
            continue;
        }
        AppendText(runs, text.substr(plainStart, i - plainStart));
        runs.push_back({TextRunKind::Sprite, {}, tag.index});
        i += tag.length;
        plainStart = i;
    }
    AppendText(runs, text.substr(plainStart));
    return runs;
}

}  // namespace tt
