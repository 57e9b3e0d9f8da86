/*
 * Shows the levels reached so far as pages of tiles and lets the player choose which one to play.
 * Opening and paging both go through ShowPage, which clamps the page, fills the tiles and has
 * LayOut fit the card to the rows in use. Tile positions count from 0 with the tutorial first,
 * while levels count from -1, so a level is its position minus one. ShowTile stores the level in
 * the tile, and a click reads it back from there.
 */
#include "ui/panels/gui_level_map_controller.h"

#include <algorithm>

#include "core/game_manager.h"
#include "platform/engine/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "services/level_stats_recorder.h"
#include "ui/gui_manager.h"
#include "ui/gui_system.h"

namespace tt {
namespace {

// A tile's face: the level to play in the player's blue, a level already won white, the level
// the menu has chosen rimmed by a stronger tint.
constexpr Color kOwnLevelColour{0.27f, 0.62f, 0.95f, 1.0f};
constexpr Color kWonLevelColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kChosenLevelColour{0.98f, 0.86f, 0.45f, 1.0f};
// Dark text goes on the white and chosen faces, light text only on the blue one.
constexpr Color kDarkText{0.17f, 0.17f, 0.17f, 1.0f};
constexpr Color kLightText{1.0f, 1.0f, 1.0f, 1.0f};

// Without a game manager this is -1, the tutorial's level.
int OwnLevel() {
    const GameManager* gm = GameManager::cachedInstance();
    return gm ? gm->Progress.Level : -1;
}

int BestStars(int level) {
    const LevelStatsRecorder* r = LevelStatsRecorder::instance.get();
    return r ? r->stats().StarsOf(level) : 0;
}

// Rounds up, so a partly filled page counts: if a page held 12 tiles, 13 reached levels would give
// (13 + 11) / 12 = 2 pages.
int PageCount() {
    return (GUILevelMapController::ReachedCount(OwnLevel()) + GUILevelMapController::kTilesPerPage - 1) /
           GUILevelMapController::kTilesPerPage;
}

}  // namespace

// Levels are stored from 0 and shown from 1, so level 0 reads "1".
std::string GUILevelMapController::TileName(int level) { return level < 0 ? "Training" : std::to_string(level + 1); }

void GUILevelMapController::Open() {
    if (GUIManager* m = GUIManager::instance.get()) m->ButtonOnClick();
    if (GUISystem* s = GUISystem::instance.get()) s->OpenPanel(PanelNameID::LevelMap, false, true);
}

void GUILevelMapController::CloseToMenu() {
    if (GUISystem* s = GUISystem::instance.get()) s->ClosePanelSafe(PanelNameID::LevelMap, false);
    if (GUIManager* m = GUIManager::instance.get()) m->OpenMenuPanel();
}

void GUILevelMapController::UI_OnPreShowEvent() {
    const GameManager* gm = GameManager::cachedInstance();
    ShowPage(PageOf(gm ? gm->LevelToPlay() : -1));
}

// Only the sign matters, and zero steps forward. Stepping past either end is harmless, as ShowPage
// clamps the page.
void GUILevelMapController::UI_OnPageStep(int direction) { ShowPage(page_ + (direction < 0 ? -1 : 1)); }

void GUILevelMapController::UI_OnTileClick(int tileIndex) {
    if (tileIndex < 0 || tileIndex >= kTilesPerPage) return;
    const int level = tiles[static_cast<size_t>(tileIndex)].level;
    GameManager* gm = GameManager::cachedInstance();
    // A level beyond the player's own cannot be chosen, whatever the tile holds.
    if (!gm || level > OwnLevel()) return;
    // Only the log line depends on the selection being accepted; the map closes either way.
    if (gm->SelectLevel(level)) Log::Info("Level map chose " + TileName(level));
    CloseToMenu();
}

void GUILevelMapController::UI_OnCloseClick() { CloseToMenu(); }

void GUILevelMapController::ShowPage(int page) {
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds cross.
    page_ = std::clamp(page, 0, std::max(PageCount() - 1, 0));
    const int reached = ReachedCount(OwnLevel());
    for (int i = 0; i < kTilesPerPage; ++i) {
        Tile& tile = tiles[static_cast<size_t>(i)];
        const int index = page_ * kTilesPerPage + i;  // 0 is the tutorial
        if (Button* b = tile.button.get()) b->gameObject()->SetActive(index < reached);
        // Tiles past the last reached level are hidden and keep their old contents.
        if (index < reached) ShowTile(tile, index - 1);
    }
    if (Text* t = PageText.get())
        t->text = std::to_string(page_ + 1) + " / " + std::to_string(std::max(PageCount(), 1));
    if (Button* b = PreviousPage.get()) b->gameObject()->SetActive(page_ > 0);
    if (Button* b = NextPage.get()) b->gameObject()->SetActive(page_ + 1 < PageCount());
    // At least one tile is counted, so the card never shrinks below one row.
    const int onPage = std::clamp(reached - page_ * kTilesPerPage, 1, kTilesPerPage);
    // Rows round up too: with 3 columns, 7 tiles would take (7 + 2) / 3 = 3 rows.
    LayOut((onPage + kColumns - 1) / kColumns, PageCount() > 1);
}

// Works in distances down from the card's top edge, then turns each into a y from the card's
// centre as top minus distance. In a card 1000 high, something 100 down sits at 400. The height
// has to be known first, because every position hangs from it.
void GUILevelMapController::LayOut(int rows, bool paged) {
    const float lastRowDown = kFirstRowDown + static_cast<float>(rows - 1) * kRowStep;
    float contentBottom = lastRowDown + kTileHalfHeight;
    const float pageRowDown = contentBottom + kPageRowGap;
    // The page row pushes the content's bottom down, and the close button and card height follow
    // it. Without paging that space is not reserved.
    if (paged) contentBottom = pageRowDown + kPageRowGap - 25.0f;
    const float closeDown = contentBottom + kCloseGap;
    const float height = closeDown + kBottomMargin;
    const float top = height * 0.5f;
    if (RectTransform* card = Card.get()) card->sizeDelta.y = height;
    if (RectTransform* title = Title.get()) title->anchoredPosition.y = top - kTitleDown;
    for (int i = 0; i < kTilesPerPage; ++i) {
        const Button* b = tiles[static_cast<size_t>(i)].button.get();
        RectTransform* rect = b ? b->GetComponent<RectTransform>() : nullptr;
        // The integer division gives the tile's row; only y is set, so columns keep the x they
        // already have.
        if (rect) rect->anchoredPosition.y = top - kFirstRowDown - static_cast<float>(i / kColumns) * kRowStep;
    }
    if (RectTransform* row = PageRow.get()) {
        row->gameObject()->SetActive(paged);
        row->anchoredPosition.y = top - pageRowDown;
    }
    if (RectTransform* close = CloseButton.get()) close->anchoredPosition.y = top - closeDown;
}

void GUILevelMapController::ShowTile(Tile& tile, int level) {
    tile.level = level;
    const GameManager* gm = GameManager::cachedInstance();
    const bool own = level == OwnLevel();
    const bool chosen = gm && level == gm->LevelToPlay();
    // Chosen wins over own when a level is both, and the text colour below follows the same order
    // to stay readable.
    if (Image* back = tile.back.get())
        back->color = chosen ? kChosenLevelColour : own ? kOwnLevelColour : kWonLevelColour;
    if (Text* name = tile.name.get()) {
        name->text = TileName(level);
        // The word "Training" gets a smaller font than the numbers.
        name->fontSize = level < 0 ? 34.0f : 60.0f;
        name->color = own && !chosen ? kLightText : kDarkText;
    }
    // Stars fill from the left: with 2 earned, the first two are bright and the third is grey.
    const int stars = BestStars(level);
    for (int s = 0; s < 3; ++s)
        if (Image* star = tile.stars[static_cast<size_t>(s)].get()) star->sprite = s < stars ? "star" : "star_grey";
}

}  // namespace tt
