/*
 * Checks how finished games are ranked in the score tables and how the tables survive a trip
 * through their sealed file. Finished builds a game, Enter places it and returns its index or -1,
 * and Scores reads one table back, best first. FileOf turns tables into file bytes, from which
 * LoadFile fills tables that may have another shape. Every test builds its own tables, so the
 * order of the tests does not matter.
 */
#include "ranklet/CheckedFile.h"
#include "ranklet/ScoreTable.h"

#include <gtest/gtest.h>

namespace Lumo {
namespace {

// Reset comes before the table number and score are set, so it cannot undo them.
GameRecord Finished(int32_t score, uint32_t table = 0)
{
    GameRecord game;
    game.Reset(99);
    game.tableNo = table;
    game.StoreScore(score);
    return game;
}

// Lists every cell of one table, with empty ones reading as 0. The table index must exist, because
// Cell returns null for one that does not.
std::vector<int32_t> Scores(const ScoreTable& table, uint32_t t)
{
    std::vector<int32_t> scores;
    for (uint32_t e = 0; e < table.entriesPerTable; ++e)
        scores.push_back(table.Cell(t, e)->Score());
    return scores;
}

TEST(ScoreTable, ZeroCountsGiveOneTableOfOneEntry)
{
    ScoreTable table;
    // Both counts of 0 are raised to 1, so cell (0, 0) exists even then.
    table.Create(0, 0, "EMPTY", 1);
    EXPECT_EQ(table.tableCount, 1u);
    EXPECT_EQ(table.entriesPerTable, 1u);
    EXPECT_STREQ(table.Cell(0, 0)->name, "EMPTY");
    EXPECT_EQ(table.Cell(1, 0), nullptr);
    EXPECT_EQ(table.Cell(0, 1), nullptr);
}

// A new score goes above equal ones. With 500 and 300 held, another 300 takes index 1 and pushes
// the earlier 300 to index 2.
TEST(ScoreTable, PlacementRules)
{
    struct Case {
        const char* what;
        std::vector<int32_t> earlier;
        int32_t score;
        int place;
    };
    const Case cases[] = {
        {"first game of 0 points takes the top", {}, 0, 0},
        {"a second 0 goes above the first", {0}, 0, 0},
        {"300 below a lone 500", {500}, 300, 1},
        {"equal scores: the later one above", {500, 300}, 300, 1},
        {"a new best", {500, 300}, 900, 0},
    };
    for (const Case& c : cases) {
        ScoreTable table;
        table.Create(10, 2, "EMPTY", 1);
        CopyText32(table.lastName, "Bob");
        // Earlier games get an all-zero time, so finding the year 2026 at the expected place
        // proves that the last game landed there and not an older one.
        for (int32_t s : c.earlier)
            table.Enter(Finished(s), SystemTime{});
        EXPECT_EQ(table.Enter(Finished(c.score), SystemTime{2026, 1, 0, 2, 3, 4, 5, 0}), c.place) << c.what;
        EXPECT_STREQ(table.Cell(0, uint32_t(c.place))->name, "Bob") << c.what;
        EXPECT_EQ(table.Cell(0, uint32_t(c.place))->stamp.year, 2026) << c.what;
        // The second table must stay empty, since every game here was played in table 0.
        EXPECT_FALSE(table.Cell(1, 0)->HasScore()) << c.what;
    }
}

TEST(ScoreTable, AFullTableDropsItsLastEntryAndRefusesLowerScores)
{
    ScoreTable table;
    table.Create(3, 1, "EMPTY", 1);
    // Entered in rising order, so each game takes the top and moves the others down.
    for (int32_t s : {100, 200, 300})
        table.Enter(Finished(s), SystemTime{});
    EXPECT_EQ(Scores(table, 0), (std::vector<int32_t>{300, 200, 100}));
    EXPECT_EQ(table.Enter(Finished(50), SystemTime{}), -1);
    // 250 goes in at index 1, 200 moves to index 2 and 100 falls off the end.
    EXPECT_EQ(table.Enter(Finished(250), SystemTime{}), 1);
    EXPECT_EQ(Scores(table, 0), (std::vector<int32_t>{300, 250, 200}));
    EXPECT_EQ(table.Enter(Finished(10, 5), SystemTime{}), -1);  // no such table
}

TEST(ScoreTable, NegativeScoresRankBelowEveryOther)
{
    struct Case {
        const char* what;
        // Enter would refuse negative scores in a new table, because its empty cells count as 0;
        // writing the cells directly is the way to get them there.
        std::vector<int32_t> held;  // stored straight into the cells, best first
        int32_t score;
        int place;
        std::vector<int32_t> after;
    };
    const Case cases[] = {
        {"below the empty cells of a new table", {}, -5, -1, {0, 0, 0}},
        {"below a real score and the empty cells", {500}, -5, -1, {500, 0, 0}},
        {"below a table of 0s", {0, 0, 0}, -1, -1, {0, 0, 0}},
        {"among negative cells by value", {-3, -10, -20}, -5, 1, {-3, -5, -10}},
        {"0 above negative cells", {-3, -10, -20}, 0, 0, {0, -3, -10}},
        {"the largest score still on top", {500}, INT32_MAX, 0, {INT32_MAX, 500, 0}},
    };
    for (const Case& c : cases) {
        ScoreTable table;
        table.Create(3, 1, "EMPTY", 1);
        for (size_t e = 0; e < c.held.size(); ++e)
            table.Cell(0, uint32_t(e))->StoreScore(c.held[e]);
        // For -5 among -3, -10 and -20 the place is 1: it ranks below -3 and above -10, and -20
        // drops out of the three cells.
        EXPECT_EQ(table.Enter(Finished(c.score), SystemTime{}), c.place) << c.what;
        EXPECT_EQ(Scores(table, 0), c.after) << c.what;
    }
}

TEST(ScoreTable, EnteredEntryIsReKeyedButKeepsTheGame)
{
    ScoreTable table;
    table.Create(2, 1, "EMPTY", 1);
    GameRecord game = Finished(700);
    game.SetGameId("skerrow");
    game.LogScoreChange(700, 500);
    ASSERT_EQ(table.Enter(game, SystemTime{}), 0);
    const GameRecord& entry = *table.Cell(0, 0);
    EXPECT_EQ(entry.Score(), 700);
    // The entry has its own key, so a game and its table entry have to be compared through Score()
    // and not by their stored fields.
    EXPECT_NE(entry.scoreKey, game.scoreKey);
    EXPECT_STREQ(entry.gameId, "skerrow");
    EXPECT_EQ(entry.scoreSteps, game.scoreSteps);
}

// Seals with the same magic and version, 3, that the checks in this file expect.
std::vector<uint8_t> FileOf(const ScoreTable& table)
{
    return SealCheckedBytes(table.SerializeBody(), kTablesMagic, 3);
}

TEST(ScoreTable, FileKeepsTheSharedCellsOfAnotherShape)
{
    ScoreTable written;
    written.Create(10, 2, "EMPTY", 1);
    CopyText32(written.lastName, "Carol");
    // Scores 10 to 100 fill table 0 exactly, so the smaller table below must end up with the best
    // five, 100 down to 60.
    for (int32_t s = 1; s <= 10; ++s)
        written.Enter(Finished(s * 10, 0), SystemTime{});
    written.Enter(Finished(77, 1), SystemTime{});
    const std::vector<uint8_t> file = FileOf(written);
    ASSERT_TRUE(CheckCheckedBytes(file.data(), file.size(), kTablesMagic, 3));

    ScoreTable smaller;
    smaller.Create(5, 1, "EMPTY", 1);
    ASSERT_TRUE(smaller.LoadFile(file.data(), file.size(), 0));
    EXPECT_EQ(Scores(smaller, 0), (std::vector<int32_t>{100, 90, 80, 70, 60}));
    EXPECT_STREQ(smaller.lastName, "Carol");

    // The opposite case: the file has no second table, so the larger one keeps the cells Create
    // gave it there.
    ScoreTable oneTable;
    oneTable.Create(10, 1, "EMPTY", 1);
    oneTable.Enter(Finished(5), SystemTime{});
    const std::vector<uint8_t> small = FileOf(oneTable);
    ScoreTable larger;
    larger.Create(10, 2, "EMPTY", 1);
    ASSERT_TRUE(larger.LoadFile(small.data(), small.size(), 0));
    EXPECT_EQ(larger.Cell(0, 0)->Score(), 5);
    EXPECT_FALSE(larger.Cell(1, 0)->HasScore());
    EXPECT_STREQ(larger.Cell(1, 0)->name, "EMPTY");
}

TEST(ScoreTable, RefusesOffsetsAndShapesOutsideTheFile)
{
    ScoreTable written;
    written.Create(2, 1, "EMPTY", 1);
    written.Enter(Finished(5), SystemTime{});
    const std::vector<uint8_t> good = FileOf(written);

    auto expectRefused = [&](std::vector<uint8_t> file, const char* what) {
        ScoreTable target;
        // The name KEEP must still be there after a refusal, which shows that LoadFile does not
        // copy a part before it fails.
        target.Create(2, 1, "KEEP", 1);
        EXPECT_FALSE(target.LoadFile(file.data(), file.size(), 0)) << what;
        EXPECT_STREQ(target.Cell(0, 0)->name, "KEEP") << what;
    };
    std::vector<uint8_t> file = good;
    file[56] = 0xF0;  // first record offset far beyond the end
    expectRefused(file, "offset beyond the file");
    file = good;
    // The count is little-endian and starts right after the 16 header bytes; 0x7F in its highest
    // byte makes it at least 2,130,706,432.
    file[16 + 3] = 0x7F;  // table count in the billions
    expectRefused(file, "shape beyond the file");
    file = good;
    file.resize(good.size() - 4);
    expectRefused(file, "truncated record");
}

TEST(CheckedFile, AnyChangeAfterTheHeaderOrOfTheVersionIsRefused)
{
    ScoreTable table;
    table.Create(2, 2, "EMPTY", 1);
    const std::vector<uint8_t> file = FileOf(table);
    EXPECT_TRUE(CheckCheckedBytes(file.data(), file.size(), kTablesMagic, 3));
    EXPECT_FALSE(CheckCheckedBytes(file.data(), file.size(), kTablesMagic, 4));
    EXPECT_FALSE(CheckCheckedBytes(file.data(), file.size(), kGameMagic, 3));
    // 15 bytes are one short of the 16-byte header.
    EXPECT_FALSE(CheckCheckedBytes(file.data(), 15, kTablesMagic, 3));
    // Samples the bytes after the header. The step of 7 is odd, so over the loop the damage
    // reaches all four byte positions of a 32-bit word.
    for (size_t i = 16; i < file.size(); i += 7) {
        std::vector<uint8_t> damaged = file;
        damaged[i] ^= 0x01;
        EXPECT_FALSE(CheckCheckedBytes(damaged.data(), damaged.size(), kTablesMagic, 3)) << "byte " << i;
    }
}

TEST(CheckedFile, GameFileNames)
{
    EXPECT_EQ(GameFileName("Jo Doe!"), "Ranklet_Jo_Doe_.sav");
    EXPECT_EQ(GameFileName(""), "Ranklet_null.sav");
    EXPECT_EQ(GameFileName(nullptr), "Ranklet_null.sav");
    // Dots, slashes and backslashes each become an underscore, so a game name cannot lead out of
    // the save folder.
    EXPECT_EQ(GameFileName("../x\\y"), "Ranklet____x_y.sav");
    // The name is cut so that it still fits in 255 characters once the temporary suffix is added.
    EXPECT_EQ(GameFileName(std::string(400, 'a').c_str()).size(), 255u - kTemporarySuffixSize);
}

}  // namespace
}  // namespace Lumo
