#pragma once
// Every text the game looks up, by id, with its words: the captions, labels, buttons,
// dialogs and help of the screens, the story pages, the trophies, the level names and
// the notes that introduce each bonus and helper. The story: a cheeky flock has carried
// the festival treasure of Parrot Bay off to the old volcano temple, and the harbour's captain
// wins it back with the pier cannon, chapter by chapter, with a baboon, twin sailors and
// the island's chief joining the crew on the way.
//
// Texts are UTF-8 here and stored as Windows-1252; ids have at most 20 characters and
// texts at most 128 bytes (the text table's fields). The validator test reads the
// built table against AllTexts().
#include <string>
#include <vector>

#include "tools/datasetbuilder/Chapters.h"
#include "tools/datasetbuilder/SettingsTable.h"

namespace Builder {

struct TextDef {
    std::string id;
    std::string text;
};

struct FixedText {
    const char* id;
    const char* text;
};

// Texts of the screens and dialogs, by where they show.
inline constexpr FixedText kScreenTexts[] = {
    // Loading screen.
    {"loading", "Welcome to Parrot Bay!"},
    {"click_here", "Click to set sail!"},
    // Main menu: the greeting ("<welcome>, <name>"), its buttons and its dialogs.
    {"welcome", "Ahoy"},
    {"trofi", "Trophies"},
    {"highscore", "High scores"},
    {"options", "Options"},
    {"help", "Help"},
    {"exit", "Exit"},
    {"start", "Play!"},
    {"exit_from_game", "Leaving so soon?"},
    {"exit_dlg", "Do you really want to leave the harbour?"},
    {"player_sel", "Choose your captain"},
    {"create_pl_tit", "New captain"},
    {"enter_name", "Please type your name:"},
    // Map, continue screen and their captions ("<chapter> 2, <level> 5").
    {"chapter", "Chapter"},
    {"level", "Level"},
    {"continue", "Continue"},
    {"menu", "Menu"},
    {"back", "Back"},
    {"new_game", "New voyage"},
    {"new_game_start", "Start a new voyage? The score of your current one will be lost."},
    {"cont_tit", "Welcome back!"},
    {"want_cont", "Your voyage is waiting. Carry on?"},
    {"score_text", "Your score"},
    {"cont_sav", "Carry on"},
    {"start_new", "Start anew"},
    // Stage: captions, score pop-ups ("<combo_game> 3", "<chain_game> x 2"), the menu.
    {"level_up", "Level complete!"},
    {"congra", "Well done, captain!"},
    {"game_over", "Game over"},
    {"try_again", "Try again!"},
    {"lost_live", "You lost a life"},
    {"last_life", "Careful, last life!"},
    {"time_out", "Time is up!"},
    {"combo_game", "Combo"},
    {"chain_game", "Chain"},
    {"bonus_score", "Bonus!"},
    {"bonus_level", "Bonus level"},
    {"game_m_tit", "Game paused"},
    // Level results ("<old_record> 12 300").
    {"lev_score", "Level score"},
    {"shots", "Shots"},
    {"treasures", "Treasures"},
    {"max_combo", "Best combo"},
    {"max_chain", "Best chain"},
    {"accuracy", "Accuracy"},
    {"overal_scores", "Total score"},
    {"special_prize", "Special prize: a new friend joins your crew!"},
    {"new_record", "A new record for this level!"},
    {"old_record", "Level record:"},
    {"lost_elem", "Items lost"},
    {"perfect", "Perfect catch!"},
    // Story pages, high scores, trophies.
    {"next_komics", "Next"},
    {"prev_komics", "Previous"},
    {"ok", "OK"},
    {"adventure", "Adventure"},
    {"timed_mode", "Against the clock"},
    {"clikmouse", "Click to continue"},
    // Profiles and confirmations.
    {"done", "Done"},
    {"cancel", "Cancel"},
    {"yes", "Yes"},
    {"no", "No"},
    {"delete", "Delete"},
    {"create_pl", "New captain"},
    {"del_tit", "Delete captain"},
    {"del_text_profile", "Do you really want to delete this captain and all of their progress?"},
    {"prof_tit_uniq", "Name taken"},
    {"prof_uniq", "A captain with that name is already aboard. Please pick another name."},
    {"quit_tit", "Leave the level"},
    {"quit_text", "Go back to the main menu? You can carry on with your voyage later."},
    {"save_fail_tit", "Not saved"},
    {"save_fail_text", "This level could not be saved, so the voyage will start it afresh next time."},
    {"exit_fail_tit", "Not saved"},
    {"exit_fail_players", "The captains' file could not be written."},
    {"exit_fail_scores", "The high scores could not be written."},
    {"exit_fail_text", "What changed since the game started is lost. The game ends now."},
    {"prof_damaged_tit", "Captains' file damaged"},
    {"prof_damaged_text", "The captains' file could not be read. A copy of it is kept at"},
    {"prof_damaged_unkept",
     "The captains' file could not be read and no copy of it could be kept, so it is left as it is and no captain is "
     "saved."},
    {"level_fail_tit", "Level not read"},
    {"level_fail_text", "This level could not be read: its file is missing or damaged, so it cannot be played."},
    // Options and the in-game menu.
    {"disp_mode", "Full screen"},
    {"sound", "Sound"},
    {"music", "Music"},
    {"custom_cursor", "Custom cursor"},
    {"credits", "Credits"},
    {"quit_game", "Quit level"},
    // Credits.
    {"devel_by", "Made by the Lumo Games crew"},
    {"music_by", "Music composed by code, note by note"},
    {"devel_on", "Built with the Lumo framework; every picture painted by code"},
    {"sound_by", "Sound effects shaped from waves and noise"},
    {"copyright", "Thank you for playing! Lumo Games"},
    // Help screen: one line beside each little demonstration.
    {"help_string_1", "Aim between two of yours: your bird takes its place and knocks it out. Three burst!"},
    {"help_string_2", "Move the mouse to roll your cannon. Left click shoots, right click swaps your two birds."},
    {"help_string_3", "Catch falling treasures and bonuses with your cannon."},
    {"help_string_4", "Clear every line before its leader reaches the fort gate!"},
    {"dont_show", "Don't show this again"},
};

// The trophies 0 to 12: name and the line that tells how to win it. The bonus trophies
// go with a perfect catch in the bonus level that ends chapters 1 to 6 (trophies 4, 6,
// 3, 10, 12 and 0).
struct TrophyText {
    const char* name;
    std::string description;
};

// A whole number with its digit groups set apart by a blank, as the game shows scores.
inline std::string Grouped(int value)
{
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), " ");
    return digits;
}

inline std::vector<TrophyText> Trophies()
{
    return {
        {"Storm Catcher", "Catch every item in the bonus level of chapter 6."},
        {"Sharp Eye", "Match " + std::to_string(kTrophyComboSmall) + " shots in a row."},
        {"Harbour Tycoon", "Reach a total score of " + Grouped(kTrophyScoreBig) + "."},
        {"Beach Juggler", "Catch every item in the bonus level of chapter 3."},
        {"Morning Catch", "Catch every item in the bonus level of chapter 1."},
        {"Hot Streak", "Match " + std::to_string(kTrophyComboBig) + " shots in a row."},
        {"Jungle Juggler", "Catch every item in the bonus level of chapter 2."},
        {"Dead Aim", "Win a level without a single miss (from level 1-3 on)."},
        {"Chain Reaction", "Set off a chain reaction of " + std::to_string(kTrophyChainSmall) + "."},
        {"Domino Master", "Set off a chain reaction of " + std::to_string(kTrophyChainBig) + "."},
        {"Sunset Catcher", "Catch every item in the bonus level of chapter 4."},
        {"First Fortune", "Reach a total score of " + Grouped(kTrophyScoreSmall) + "."},
        {"Cave Catcher", "Catch every item in the bonus level of chapter 5."},
    };
}

// The name of every level, chapter by chapter (the last of chapters 1 to 6 is the
// bonus level). The level-start captions and the map need one for every level.
inline constexpr const char* kLevelNames[kChapters][12] = {
    // Morning harbour.
    {"Sleepy Pier", "Fishing Nets", "Lighthouse Path", "Crate Corner", "Harbour Market", "Rope Bridge",
     "Captain's Steps", "Sail Loft", "Anchor Bay", "Boat Bounce"},
    // Jungle.
    {"Banana Grove", "Vine Swing", "Parrot Perch", "Mossy Log", "Hidden Waterfall", "Fern Tunnel", "Monkey Business",
     "Orchid Trail", "Tiki Clearing", "Jungle Juggle"},
    // Beach at noon.
    {"Sunny Shore", "Shell Spiral", "Sandcastle", "Coconut Cove", "Tide Pools", "Crab Crossing", "Palm Shade",
     "Dune Loop", "Driftwood", "Coral Reef", "Beach Ball Bounce"},
    // Sunset cliffs.
    {"Golden Hour", "Cliff Walk", "Seagull Nest", "Red Rocks", "Windy Ledge", "Pelican Point", "Lantern Path",
     "Twin Peaks", "Sunset Spiral", "Last Light", "Cliff Catch"},
    // Caves and tunnels.
    {"Cave Mouth", "Dripping Stones", "Glow Worms", "Echo Hall", "Crystal Grotto", "Bat Gallery", "Smugglers' Tunnel",
     "Underground Lake", "Stalactite Maze", "Pirate Cellar", "Lantern Light", "Grotto Splash"},
    // Night storm.
    {"Dark Clouds", "First Raindrops", "Thunder Bay", "Lightning Mast", "Rolling Waves", "Stormy Deck", "Wind and Rain",
     "Swaying Lanterns", "Crashing Surf", "Eye of the Storm", "Rainbow Dawn", "Storm Catch"},
    // Volcano temple.
    {"Temple Steps", "Lava Garden", "Stone Faces", "Smoky Pass", "Fire Bridge", "Golden Idol", "Obsidian Hall",
     "Ember Spiral", "Ash Cloud", "Volcano Rim", "Treasure Vault", "Home to Parrot Bay"},
};

// The note shown on the level where each bonus or helper first appears, by the stem of
// its text id (kIntroductions of Chapters.h says where).
inline constexpr FixedText kIntroductionNotes[] = {
    {"bomb", "Bomb bird! Shoot it into a line and it blasts every bird around the spot it hits."},
    {"slow", "Slow-down! Every line crawls along for a little while."},
    {"stop", "Stop! Every line stands still for a few seconds."},
    {"back", "Reverse! The lines walk backward for a few seconds."},
    {"babuin", "Bobo the baboon joins your crew! Click his badge and he runs up the track, gobbling birds."},
    {"help", "Spyglass! Your aim is shown and your shots fly faster for a while."},
    {"popka", "Rainbow bird! It matches every colour and bursts the birds on both sides."},
    {"flush", "Paint splash! The birds around the spot it hits take on its colour."},
    {"dagger", "Daggers! For a few seconds every shot knocks out the one bird it hits."},
    {"cbomb", "Lightning! Bolts strike every bird of your cannon's colour, one after another."},
    {"rock", "Rocket! It flies straight on and knocks out every bird in its way."},
    {"brother", "The twin sailors Coco and Nut join your crew! Their stomping shakes ten birds off the track."},
    {"indian", "Chief Kai joins your crew! Click his badge, then click the board to throw his lucky axes."},
};

// The story pages: each is shown as two pages ("1<story>" and "2<story>"), each page
// with its text boxes "<page>_text_0" onward. The pages between chapters are "stage1"
// to "stage6", shown on entering chapters 2 to 7.
struct ComicPage {
    const char* name;
    const char* texts[3];
};
inline constexpr ComicPage kComicPages[] = {
    {"1intro",
     {"Sunrise in Parrot Bay. The whole harbour is getting ready for the Great Festival.",
      "But a cheeky flock of birds has grabbed the festival treasure!",
      "Marching in long lines, they carry the coins off across the island."}},
    {"2intro",
     {"Captain, the harbour needs you! Take the cannon on the pier and aim at the odd bird between two of your colour.",
      "Your bird takes its place and knocks it out. Three or more of a colour fly home!",
      "Clear every line before it reaches the gate. Good luck!"}},
    {"1stage1",
     {"The birds have fled into the jungle with half of the treasure.",
      "Bobo the baboon swings down from a palm tree. He wants to help!",
      "Follow the squawking through the tall green leaves."}},
    {"2stage1",
     {"The jungle birds are quick and clever.", "Two lines at once? Keep an eye on both tracks.",
      "When things get tight, click Bobo's badge."}},
    {"1stage2",
     {"Out of the jungle and onto the sunny beach!", "The birds hide stolen coins in the warm sand.",
      "The sun is high, and so is your score."}},
    {"2stage2",
     {"New bonuses wash up with every wave.", "Catch them with your cannon and try them out.",
      "Every coin you win back goes home to the festival."}},
    {"1stage3",
     {"The sun sinks low over the red cliffs.", "The flock climbs higher with the treasure.",
      "The lines run faster now. Steady hands, captain!"}},
    {"2stage3",
     {"Bottled lightning hides among the rocks.", "One bolt can clear a whole colour.",
      "Save it for the moment it counts."}},
    {"1stage4",
     {"The trail leads into the dark sea caves.", "In the tunnels the birds walk in the shade.",
      "Listen for their squawks and aim well."}},
    {"2stage4",
     {"Deep in the caves lies a crate of rockets!", "A rocket flies straight through a whole line.",
      "Somewhere beyond the caves, two sailors are waiting."}},
    {"1stage5",
     {"A wild storm rolls over the bay.", "Coco and Nut, the twin sailors, jump aboard to help.",
      "Thunder, rain and birds everywhere!"}},
    {"2stage5",
     {"Hold on to your hat!", "In the storm every line is long and fast.",
      "Stomp, shoot and swap. The temple is close!"}},
    {"1stage6",
     {"The storm clears. The treasure is in the old volcano temple!", "Chief Kai of the island offers his lucky axes.",
      "This is the last stretch, captain."}},
    {"2stage6",
     {"The temple birds are the boldest of all.", "Use every friend and every bonus you have.",
      "Bring the treasure home to Parrot Bay!"}},
    {"1complete",
     {"You did it! The festival treasure is back in Parrot Bay.", "The birds say sorry and join the festival parade.",
      "Fireworks light up the whole harbour."}},
    {"2complete",
     {"The whole bay cheers for its brave captain.", "Bobo, Coco, Nut and Chief Kai dance on the pier.",
      "Thank you for playing! Now go and win every trophy."}},
    {"1defeat",
     {"Oh no! The birds slipped into the temple with the treasure.", "The harbour is very quiet tonight.",
      "But a true captain never gives up."}},
    {"2defeat",
     {"Rest, mend the cannon and try again.", "The birds will be back, and so will you!",
      "Your trophies stay with you. Set sail once more!"}},
};

// Every text of the table, in the order the builder writes it.
inline std::vector<TextDef> AllTexts()
{
    std::vector<TextDef> texts;
    for (const FixedText& t : kScreenTexts)
        texts.push_back({t.id, t.text});

    const std::vector<TrophyText> trophies = Trophies();
    for (size_t n = 0; n < trophies.size(); ++n) {
        texts.push_back({"troph_" + std::to_string(n), trophies[n].name});
        texts.push_back({"troph_" + std::to_string(n) + "_op", trophies[n].description});
    }

    for (int c = 1; c <= kChapters; ++c)
        for (int l = 1; l <= kLevelsPerChapter[c - 1]; ++l)
            texts.push_back({"name_stage_" + std::to_string(c) + "_" + std::to_string(l), kLevelNames[c - 1][l - 1]});

    for (const Introduction& intro : kIntroductions)
        for (const FixedText& note : kIntroductionNotes)
            if (std::string(note.id) == intro.id)
                texts.push_back({std::string(intro.id) + "_lev_" + std::to_string(intro.chapter) + "_" +
                                     std::to_string(intro.level),
                                 note.text});

    for (const ComicPage& page : kComicPages)
        for (size_t i = 0; i < std::size(page.texts); ++i)
            texts.push_back({std::string(page.name) + "_text_" + std::to_string(i), page.texts[i]});
    return texts;
}

// Characters the game draws with the fonts besides those of the texts: the numbers it
// formats (scores with blank digit groups, "1-2" level labels, "3." ranks, clocks,
// "x 2" chains, "a, b" captions), the pause overlay and the empty high-score name.
inline constexpr const char* kFormattedCharacters = "0123456789 -.:,x PAUSE EMPTY";

}  // namespace Builder
