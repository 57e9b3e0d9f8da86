#pragma once
// GUILevelMapController: the level map, a popup reached from the menu. It lists every level the
// player has reached (the tutorial, each level won, and the player's own level to play) with
// the best stars of each, a page of tiles at a time. A tap on a reached level makes it the
// level the menu's tap to start plays (GameManager::SelectLevel) and goes back to the menu; a
// replay of an earlier level never moves the player's own level. Its close button (which the
// back key presses) goes back to the menu as it was.
#include <array>
#include <string>

#include "platform/engine/game_object.h"

namespace tt {

class Button;
class Image;
class RectTransform;
class Text;

class GUILevelMapController : public Component {
public:
    static constexpr int kColumns = 4;
    static constexpr int kRows = 5;
    static constexpr int kTilesPerPage = kColumns * kRows;

    // One tile of the page: its button (with its image), the level's name and three stars.
    struct Tile {
        Ref<Button> button;
        Ref<Image> back;
        Ref<Text> name;
        std::array<Ref<Image>, 3> stars;
        int level = 0;  // the level the tile stands for while it is shown
    };
    std::array<Tile, kTilesPerPage> tiles;
    Ref<Text> PageText;        // "1 / 3"
    Ref<Button> PreviousPage;  // shown when there is a page before
    Ref<Button> NextPage;      // shown when there is a page after
    // The card and what lies on it from the top: its height follows the rows of tiles the page
    // fills, so that a short list sits on a short card. Each optional.
    Ref<RectTransform> Card;
    Ref<RectTransform> Title;
    Ref<RectTransform> PageRow;  // the arrows and the page text; shown when there are pages
    Ref<RectTransform> CloseButton;

    // The layout, in canvas units from the card's top edge down to the centre of each part.
    static constexpr float kTitleDown = 130.0f;
    static constexpr float kFirstRowDown = 305.0f;
    static constexpr float kRowStep = 210.0f;
    static constexpr float kTileHalfHeight = 95.0f;
    static constexpr float kPageRowGap = 85.0f;     // from the last row's bottom to the page row's centre
    static constexpr float kCloseGap = 125.0f;      // from the content's bottom to the close button's centre
    static constexpr float kBottomMargin = 120.0f;  // from the close button's centre to the card's bottom

    // PreShowEvent of the popup: the page that holds the level tap to start would play.
    void UI_OnPreShowEvent();
    // A tile: that level becomes the one to play, and the menu comes back.
    void UI_OnTileClick(int tileIndex);
    // The arrows: one page back (-1) or on (+1).
    void UI_OnPageStep(int direction);
    // The close button: back to the menu.
    void UI_OnCloseClick();

    // The levels reached with `ownLevel` as the player's own: the tutorial (-1) to `ownLevel`.
    static int ReachedCount(int ownLevel) { return ownLevel + 2; }
    // The page, counted from 0, that holds `level`.
    static int PageOf(int level) { return (level + 1) / kTilesPerPage; }
    // The name a tile shows: "Training" for the tutorial, else the level's number, "12".
    static std::string TileName(int level);
    int page() const { return page_; }

    // Opens the popup over the menu (the menu button), and closes it back to the menu.
    static void Open();
    static void CloseToMenu();

private:
    void ShowPage(int page);
    // Sizes the card for `rows` rows of tiles, with the page row when `paged`.
    void LayOut(int rows, bool paged);
    void ShowTile(Tile& tile, int level);

    int page_ = 0;  // the page on screen, counted from 0
};

}  // namespace tt
