// A whole run as a player meets it, read back from the game's log: the menu, the tutorial with
// its demonstration, the win screen, the way back to the menu, a purchase there, and the first
// real level. The bot plays (through the same input path as a mouse) from a fresh save.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// The log's lines without their level tag; `errors` collects the error lines.
std::vector<std::string> ReadLog(const fs::path& file, std::vector<std::string>& errors) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (StartsWith(line, "[error] ")) errors.push_back(line);
        const size_t tag = line.find("] ");
        lines.push_back(StartsWith(line, "[") && tag != std::string::npos ? line.substr(tag + 2) : line);
    }
    return lines;
}

// What a purchase line tells: "Upgrade bought: CastleHP LEVEL 0 100 -> LEVEL 1 101".
struct Purchase {
    std::string type;
    int levelBefore = 0, priceBefore = 0, levelAfter = 0, priceAfter = 0;
};

std::optional<Purchase> ParsePurchase(const std::string& line) {
    char type[32] = {};
    Purchase p;
    if (std::sscanf(line.c_str(), "Upgrade bought: %31s LEVEL %d %d -> LEVEL %d %d", type, &p.levelBefore,
                    &p.priceBefore, &p.levelAfter, &p.priceAfter) != 5)
        return std::nullopt;
    p.type = type;
    return p;
}

// The game runs as a child process in a folder of the test's own.
class FlowTest : public ::testing::Test {
protected:
    // Runs the game headless with the bot from a fresh save; the exit status.
    int Run(const std::string& args) {
        const std::string cmd = std::string(TT_BINARY) + " --headless --bot " + args + " --data-dir " +
                                (dir_ / "data").string() + " --log " + log_.string() + " >" +
                                (dir_ / "out.txt").string() + " 2>&1";
        const int raw = std::system(cmd.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // The index of the first line at or after `from` that `match` accepts; fails the test when
    // there is none.
    size_t Find(size_t from, const char* what, const std::function<bool(const std::string&)>& match) {
        for (size_t i = from; i < lines_.size(); ++i)
            if (match(lines_[i])) return i;
        ADD_FAILURE() << "missing after line " << from << ": " << what;
        return lines_.size();
    }
    size_t FindExact(size_t from, const std::string& text) {
        return Find(from, text.c_str(), [&](const std::string& l) { return l == text; });
    }
    // Lines in [from, to) that `match` accepts.
    int Count(size_t from, size_t to, const std::function<bool(const std::string&)>& match) const {
        int n = 0;
        for (size_t i = from; i < to && i < lines_.size(); ++i) n += match(lines_[i]) ? 1 : 0;
        return n;
    }
    const std::string& At(size_t i) const {
        static const std::string none = "<end of log>";
        return i < lines_.size() ? lines_[i] : none;
    }

    const tt::TempFolder folder_;
    const fs::path dir_ = folder_.path();    // the run's working folder
    const fs::path log_ = dir_ / "log.txt";  // the run's log
    std::vector<std::string> lines_;
};

TEST_F(FlowTest, TutorialThenAPurchaseThenTheFirstLevel) {
    ASSERT_EQ(Run("--levels 2 --seed 1"), 0) << "see " << (dir_ / "out.txt");
    std::vector<std::string> errors;
    lines_ = ReadLog(log_, errors);
    ASSERT_FALSE(lines_.empty());
    EXPECT_TRUE(errors.empty()) << errors.front();
    const size_t end = lines_.size();
    auto sent = [](const std::string& l) { return StartsWith(l, "SendUnitsToTower FROM: CastleTower TO: "); };
    auto wave = [](const std::string& l) { return StartsWith(l, "Wave bar marks wave "); };
    auto bought = [](const std::string& l) { return StartsWith(l, "Upgrade bought: "); };
    auto shown = [](const std::string& l) { return StartsWith(l, "Upgrades shown: "); };

    // The menu of a fresh save, then the tutorial level in play.
    EXPECT_EQ(At(0), "Open Menu");
    const size_t tutorial = FindExact(0, "Open Gameplay");
    EXPECT_EQ(At(tutorial + 1), "Close Menu") << "play replaces the menu";
    const size_t training = FindExact(tutorial, "Gameplay shows Training");
    // The hand demonstrates the drag; the wave waits for the first soldier to be sent.
    const size_t hand = FindExact(training, "Tutorial hand shows the drag");
    const size_t firstSend = Find(hand, "a soldier sent from the castle", sent);
    const size_t release = FindExact(tutorial, "Tutorial releases the wave");
    EXPECT_GT(release, firstSend) << "the wave was released before any soldier was sent";
    const size_t tutorialWave = Find(tutorial, "the tutorial's wave", wave);
    EXPECT_GT(tutorialWave, firstSend) << "the wave came before any soldier was sent";
    const size_t tutorialWin = Find(tutorialWave, "the tutorial won", [](const std::string& l) {
        return StartsWith(l, "OnGameFinished: true, ") && EndsWith(l, "  0");
    });
    const size_t winScreen = FindExact(tutorialWin, "Open GameoverWin");
    EXPECT_EQ(At(winScreen + 1), "GameoverWin shows Training");
    FindExact(winScreen, "Close Gameplay");

    // Back to the menu: the upgrades show from level 0, all at level 0.
    const size_t menu = FindExact(winScreen, "Open Menu");
    EXPECT_EQ(Count(0, menu, shown), 0) << "upgrades were on screen before the tutorial was won";
    const size_t upgrades = Find(menu, "the upgrades shown", shown);
    EXPECT_EQ(upgrades, menu + 1) << At(menu + 1);
    for (const char* type : {"CastleHP", "UnitSpeed", "ArrowDamage", "MoneyEarnings"})
        EXPECT_TRUE(Contains(At(upgrades), std::string(type) + " LEVEL 0 ")) << At(upgrades);
    FindExact(menu, "Close GameoverWin");

    // The bot's purchase in the menu: its button shows the next level and a new price.
    const size_t level0 = FindExact(menu, "Open Gameplay");
    EXPECT_EQ(Count(0, menu, bought), 0);
    ASSERT_GE(Count(menu, level0, bought), 1) << "the bot bought nothing with the tutorial's coins";
    const std::optional<Purchase> p = ParsePurchase(lines_[Find(menu, "a purchase", bought)]);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->levelAfter, p->levelBefore + 1) << p->type;
    EXPECT_NE(p->priceAfter, p->priceBefore) << p->type;

    // Level 0 ("Level 1" to the player) starts from the menu and ends.
    EXPECT_EQ(At(level0 + 1), "Close Menu");
    const size_t shownLevel = FindExact(level0, "Gameplay shows Level 1");
    EXPECT_EQ(Count(level0, end, bought), 0) << "purchases only in the menu";
    const size_t finished = Find(shownLevel, "level 0 won or lost", [](const std::string& l) {
        return (StartsWith(l, "OnGameFinished: true, ") && EndsWith(l, "  1")) ||
               (StartsWith(l, "OnGameFinished: false, ") && EndsWith(l, "  0"));
    });
    const bool won = StartsWith(At(finished), "OnGameFinished: true");
    const size_t result = FindExact(finished, won ? "Open GameoverWin" : "Open GameoverLose");
    EXPECT_EQ(At(result + 1), won ? "GameoverWin shows Level 1" : "GameoverLose shows Level 1");
}

}  // namespace
