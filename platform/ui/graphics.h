#pragma once
// What the UI renderer draws: images and text fields. Both are plain data read after the
// frame's logic; their opacity on screen is their colour's alpha times the alpha of every
// canvas group above them (CanvasGroup::EffectiveAlpha).
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/color.h"
#include "platform/engine/game_object.h"

namespace tt {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Component {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};             // multiplies the sprite; alpha is opacity
    std::string sprite;                              // sprite name; empty draws a plain rectangle in `color`
    ImageType type = ImageType::Simple;              // Filled draws only `fillAmount` of the rectangle
    FillMethod fillMethod = FillMethod::Horizontal;  // how a Filled image grows
    float fillAmount = 1.0f;                         // share drawn when Filled; read through clampedFillAmount()
    bool raycastTarget = true;                       // true: the image takes pointer hits and hides what is behind

    // Written by a Button's transition, so that the image's own colour and sprite stay what
    // game code set: the renderer multiplies `color` by `tint` and draws `overrideSprite` when
    // it is not empty.
    Color tint{1.0f, 1.0f, 1.0f, 1.0f};
    std::string overrideSprite;

    // fillAmount held to 0..1 (tweens may write any value into the field).
    float clampedFillAmount() const;
    const std::string& activeSprite() const { return overrideSprite.empty() ? sprite : overrideSprite; }
    // color times tint, with the alpha of every canvas group above.
    Color drawColor() const;
};

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

enum class TextRunKind { Text, Sprite };

// One piece of a text field as the renderer lays it out: plain characters or one inline sprite.
struct TextRun {
    TextRunKind kind = TextRunKind::Text;
    std::string text;      // the characters of a Text run; empty for a Sprite run
    int spriteIndex = -1;  // index into the field's sprite sheet for a Sprite run; -1 otherwise

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

class Text : public Component {
public:
    std::string text;                           // may hold "<sprite=N>" markup, drawn as sprite N of `spriteAsset`
    float fontSize = 36.0f;                     // in canvas units
    Color color{0.169f, 0.169f, 0.169f, 1.0f};  // dark grey, readable on the white panels
    TextAlignment alignment = TextAlignment::Center;
    std::string spriteAsset;     // the sprite sheet inline sprites index into
    bool raycastTarget = false;  // text never takes pointer hits unless asked to

    // `text` split into runs; cached until `text` changes.
    const std::vector<TextRun>& runs() const;
    Color drawColor() const;

    // "<sprite=N>" (N decimal digits, "sprite" in any case) becomes a Sprite run; any other
    // markup, or a malformed tag, stays as characters. Neighbouring characters form one run,
    // and no run is empty.
    static std::vector<TextRun> ParseRuns(std::string_view text);

private:
    mutable std::string parsedText_;     // the text `runs_` was made from
    mutable std::vector<TextRun> runs_;  // ParseRuns(parsedText_)
    mutable bool parsed_ = false;        // runs_ has been made at least once
};

}  // namespace tt
