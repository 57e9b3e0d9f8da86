#pragma once
// GUIResultStats: the figures of a result card, one row each (enemies defeated, soldiers sent
// and lost, coins earned, time taken, castle hit points left), with a "NEW BEST" tag beside a
// figure that beat the level's earlier record, and one beside the stars.
#include <array>
#include <string>

#include "core/player_stats.h"
#include "platform/engine/game_object.h"

namespace tt {

class Text;

// The rows of the card, top to bottom.
enum class ResultRow { Enemies, Soldiers, Coins, Time, CastleHp };
inline constexpr int kResultRowCount = 5;

class GUIResultStats : public Component {
public:
    struct Row {
        Ref<Text> value;          // the figure, right-aligned
        Ref<GameObject> newBest;  // the tag, shown when the figure is a new best
    };
    std::array<Row, kResultRowCount> rows;  // by ResultRow
    Ref<GameObject> starsNewBest;           // the tag beside the stars; optional

    // Shows `result`, and a tag beside each figure `best` names.
    void Fill(const LevelResult& result, const NewBests& best);
    // No result to show (no play has ended): every figure reads "-" and no tag shows.
    void Clear();
    // What a result screen shows as it comes up: the play that has just ended as won (or
    // lost), which the scene's stats recorder ends now if the state change has not yet; Clear
    // without a recorder or a play.
    void ShowFinishedPlay(bool won);

    // A row's label: "ENEMIES DEFEATED", ...
    static const char* Label(ResultRow row);
    // A row's figure for `result`: "27", "84 / 0", "230 <sprite=0>", "1:05", "60 / 60".
    static std::string Value(ResultRow row, const LevelResult& result);
    // Whether `best` names the row's figure as a new best.
    static bool IsNewBest(ResultRow row, const NewBests& best);
    // Game seconds as minutes and seconds, rounded to the second: "0:38", "12:05".
    static std::string Duration(float seconds);
};

// Builds the rows on `card` (a result card's view), the first row's centre at `topY`, rows
// `rowStep` apart, and the tag beside the stars at `starsY` when `withStars`.
GUIResultStats* BuildResultStats(GameObject* view, float topY, float rowStep, bool withStars, float starsY);

}  // namespace tt
