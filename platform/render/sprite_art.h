#pragma once
// The UI's sprites, painted by code into one atlas when the renderer starts: the coin, the
// tutorial hand, stars, the upgrade icons (each with a grey look for "not available") and the
// round pause and settings buttons. No image
// files are needed. Painting needs no graphics context, so the art can be checked by its pixels.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tt::render {

enum class SpriteArt {
    Coin,
    Hand,
    Star,
    StarGrey,
    IconCastleHp,
    IconCastleHpGrey,
    IconUnitSpeed,
    IconUnitSpeedGrey,
    IconArrowDamage,
    IconArrowDamageGrey,
    IconMoneyEarnings,
    IconMoneyEarningsGrey,
    IconPause,
    IconSettings,
    IconBadge,  // the corner buttons' round badge with no sign: a label is drawn on it
    Count
};

// How an image with no art of its own is drawn: sprites that are a styled panel rather than a
// picture (the upgrade buttons' backs) are drawn as rounded, raised cards in the image colour.
enum class PanelStyle { None, Card, CardGrey };

inline constexpr int kSpriteCell = 256;   // pixels on each side of one sprite
inline constexpr int kSpriteColumns = 4;  // cells per atlas row
inline constexpr int kSpriteAtlasSize = kSpriteCell * kSpriteColumns;

// The art of a sprite name (any case): "coin" anywhere in the name is the coin; "hand", "star",
// "icon_castle_hp", "icon_unit_speed", "icon_arrow_damage", "icon_money_earnings", each also with
// "_grey"; "icon_pause", "icon_settings" and "icon_badge". Empty for names with no art.
std::optional<SpriteArt> SpriteArtByName(std::string_view name);
// "upgrade_back" and "upgrade_back_grey".
PanelStyle PanelStyleByName(std::string_view name);

// Paints one sprite into `rgba`: kSpriteCell² pixels, four bytes each, row 0 at the top,
// straight (not premultiplied) alpha, transparent round the art.
void PaintSprite(SpriteArt art, std::vector<uint8_t>& rgba);
// Every sprite in its cell of a kSpriteAtlasSize² atlas, cell i at column i % kSpriteColumns,
// row i / kSpriteColumns from the top.
std::vector<uint8_t> PaintSpriteAtlas();

}  // namespace tt::render
