/*
 * Builds and fills the rows of figures on a result card. BuildResultStats creates the objects and
 * stores each row's value text and tag in the component's rows array, indexed by the ResultRow
 * number. ShowFinishedPlay then asks the recorder for the play's result and passes it to Fill, or
 * blanks the card through Clear. Value, Duration and IsNewBest turn one row's data into text or a
 * yes or no and keep no state of their own.
 */
#include "ui/gui_result_stats.h"

#include <cmath>

#include "core/scene_constants.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "services/level_stats_recorder.h"

namespace tt {
namespace {

// The card's dark text and the tag's gold, the coins' colour, with dark text on it.
constexpr Color kLabelColour{0.35f, 0.35f, 0.35f, 1.0f};
constexpr Color kValueColour{0.17f, 0.17f, 0.17f, 1.0f};
constexpr Color kNewBestColour{0.96f, 0.77f, 0.26f, 1.0f};
constexpr float kLabelFontSize = 36.0f;
constexpr float kValueFontSize = 46.0f;
constexpr float kTagFontSize = 30.0f;
// Across the 900-wide card: the label from the left edge, the figure ending before the tag.
constexpr float kLabelLeft = -400.0f;
// The label's box runs from -400 to 70 and the figure's from -115 to 185. The boxes overlap, but
// their texts are aligned to opposite outer edges, so a wider figure grows left towards the label.
constexpr float kLabelWidth = 470.0f;
constexpr float kValueRight = 185.0f;
constexpr float kValueWidth = 300.0f;
// Centred at 315 and 200 wide, the tag spans 215 to 415, which leaves 30 after the figure's right
// edge at 185.
constexpr float kTagX = 315.0f;
constexpr glm::vec2 kTagSize{200.0f, 56.0f};
// Right of the three stars (they reach 240 from the centre).
constexpr float kStarsTagX = 350.0f;

GameObject* UiChild(GameObject* parent, const char* name, glm::vec2 at, glm::vec2 size) {
    GameObject* go = GameObject::Create(name);
    go->layer = Layers::UI_INT;
    go->transform()->SetParent(parent->transform(), false);
    auto* rect = go->AddComponent<RectTransform>();
    rect->anchoredPosition = at;
    rect->sizeDelta = size;
    return go;
}

Text* RowText(GameObject* parent, const char* name, glm::vec2 at, float width, float fontSize, TextAlignment alignment,
              Color colour) {
    auto* t = UiChild(parent, name, at, {width, 70.0f})->AddComponent<Text>();
    t->fontSize = fontSize;
    t->color = colour;
    t->alignment = alignment;
    return t;
}

// The gold "NEW BEST" tag, hidden until a figure earns it.
GameObject* NewBestTag(GameObject* parent, glm::vec2 at) {
    GameObject* tag = UiChild(parent, "NewBest", at, kTagSize);
    auto* back = tag->AddComponent<Image>();
    back->color = kNewBestColour;
    back->raycastTarget = false;
    auto* t = UiChild(tag, "NewBestText", glm::vec2(0.0f), kTagSize)->AddComponent<Text>();
    t->text = "NEW BEST";
    t->fontSize = kTagFontSize;
    t->color = kValueColour;
    tag->SetActive(false);
    return tag;
}

// Sets the top to bottom order on the card; the index into rows comes from the enum value, not
// from the place here. A new row also needs kResultRowCount raised, or its index would fall
// outside the array.
constexpr ResultRow kRows[] = {ResultRow::Enemies, ResultRow::Soldiers, ResultRow::Coins, ResultRow::Time,
                               ResultRow::CastleHp};

}  // namespace

const char* GUIResultStats::Label(ResultRow row) {
    switch (row) {
        case ResultRow::Enemies: return "ENEMIES DEFEATED";
        case ResultRow::Soldiers: return "SOLDIERS SENT / LOST";
        case ResultRow::Coins: return "COINS EARNED";
        case ResultRow::Time: return "TIME";
        case ResultRow::CastleHp: return "CASTLE HP LEFT";
    }
    return "";
}

std::string GUIResultStats::Duration(float seconds) {
    // Rounds to whole seconds before splitting, so 59.6 becomes 60 and reads 1:00, not 0:60. Zero,
    // negative, infinite and NaN times read 0:00.
    const long total = std::isfinite(seconds) && seconds > 0.0f ? std::lround(seconds) : 0;
    const long s = total % 60;
    return std::to_string(total / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

std::string GUIResultStats::Value(ResultRow row, const LevelResult& r) {
    switch (row) {
        case ResultRow::Enemies: return std::to_string(r.enemiesDefeated);
        case ResultRow::Soldiers: return std::to_string(r.soldiersSent) + " / " + std::to_string(r.soldiersLost);
        case ResultRow::Coins: return std::to_string(r.coinsEarned) + " <sprite=0>";
        case ResultRow::Time: return Duration(r.seconds);
        case ResultRow::CastleHp: return std::to_string(r.castleHp) + " / " + std::to_string(r.castleMaxHp);
    }
    return "";
}

bool GUIResultStats::IsNewBest(ResultRow row, const NewBests& best) {
    switch (row) {
        case ResultRow::Enemies: return false;  // a win defeats every enemy of the level
        // Judged by losses alone; the number sent never earns a tag.
        case ResultRow::Soldiers: return best.soldiersLost;
        case ResultRow::Coins: return best.coins;
        case ResultRow::Time: return best.time;
        case ResultRow::CastleHp: return best.castleHp;
    }
    return false;
}

void GUIResultStats::Fill(const LevelResult& result, const NewBests& best) {
    for (ResultRow row : kRows) {
        const Row& r = rows[static_cast<size_t>(row)];
        if (Text* t = r.value.get()) t->text = Value(row, result);
        if (GameObject* tag = r.newBest.get()) tag->SetActive(IsNewBest(row, best));
    }
    if (GameObject* tag = starsNewBest.get()) tag->SetActive(best.stars);
}

void GUIResultStats::ShowFinishedPlay(bool won) {
    LevelStatsRecorder* recorder = LevelStatsRecorder::instance.get();
    // Finish runs before lastNewBests is read. No recorder or a null result leads to Clear, so
    // figures from an earlier play don't stay on the card.
    const LevelResult* result = recorder ? recorder->Finish(won) : nullptr;
    if (result) Fill(*result, recorder->lastNewBests());
    else Clear();
}

void GUIResultStats::Clear() {
    for (const Row& r : rows) {
        // assign(1, c): g++ 12 misreads the copy of a one-letter literal as an overlap (-Wrestrict).
        if (Text* t = r.value.get()) t->text.assign(1, '-');
        if (GameObject* tag = r.newBest.get()) tag->SetActive(false);
    }
    if (GameObject* tag = starsNewBest.get()) tag->SetActive(false);
}

GUIResultStats* BuildResultStats(GameObject* view, float topY, float rowStep, bool withStars, float starsY) {
    // The rows' own rectangle, so the card's layout can be read off it.
    const float height = rowStep * static_cast<float>(kResultRowCount);
    // The first row's centre lies half a step below the holder's top. With topY 100 and rowStep
    // 80, the height is 400 and middleY is 100 + 40 - 200 = -60; y then starts at 160 and steps
    // down through 80, 0 and -80 to -160.
    const float middleY = topY + rowStep * 0.5f - height * 0.5f;
    GameObject* holder = UiChild(view, "ResultStats", {0.0f, middleY}, {900.0f, height});
    auto* stats = holder->AddComponent<GUIResultStats>();
    float y = topY - middleY;
    for (ResultRow row : kRows) {
        RowText(holder, "Label", {kLabelLeft + kLabelWidth * 0.5f, y}, kLabelWidth, kLabelFontSize, TextAlignment::Left,
                kLabelColour)
            ->text = GUIResultStats::Label(row);
        GUIResultStats::Row& r = stats->rows[static_cast<size_t>(row)];
        r.value = RowText(holder, "Value", {kValueRight - kValueWidth * 0.5f, y}, kValueWidth, kValueFontSize,
                          TextAlignment::Right, kValueColour);
        r.newBest = NewBestTag(holder, {kTagX, y});
        y -= rowStep;
    }
    // A child of the view, not of the holder, because starsY is measured in the view like topY.
    // Without stars the reference stays unset, and Fill and Clear skip it.
    if (withStars) stats->starsNewBest = NewBestTag(view, {kStarsTagX, starsY});
    return stats;
}

}  // namespace tt
