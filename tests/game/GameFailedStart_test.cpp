// Failed starts of the program: each ends non-zero with a message naming what is
// wrong. The program runs from a copy in a temporary folder over a set whose files are
// linked in, with one of them broken.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "game/core/ContainerFormats.h"

namespace LumoTest {
namespace {

namespace fs = std::filesystem;

class GameFailedStart : public GameHarness {
protected:
    void SetUp() override
    {
        GameHarness::SetUp();
        if (IsSkipped())
            return;
        // The program and the libraries and run-time modules beside it; the data folder a
        // real one whose entries are links, so that one of them can be replaced.
        fs::copy_file(DataSetFolder() / "birds", folder / "birds");
        for (const auto& entry : fs::directory_iterator(DataSetFolder()))
            if (entry.path().extension() == ".so")
                fs::copy_file(entry.path(), folder / entry.path().filename());
        fs::remove(folder / "data");
        fs::create_directory(folder / "data");
        for (const auto& entry : fs::directory_iterator(DataSetFolder() / "data"))
            fs::create_symlink(entry.path(), folder / "data" / entry.path().filename());
    }
    // The folders on the way to `file` (relative to the run's folder) become real folders
    // of links, so that the file itself can be replaced.
    void OwnFoldersTo(const fs::path& file)
    {
        fs::path relative;
        for (auto part = file.begin(); std::next(part) != file.end(); ++part) {
            relative /= *part;
            const fs::path here = folder / relative;
            if (!fs::is_symlink(here))
                continue;
            fs::remove(here);
            fs::create_directory(here);
            for (const auto& entry : fs::directory_iterator(DataSetFolder() / relative))
                fs::create_symlink(entry.path(), here / entry.path().filename());
        }
    }
    static void Replace(const fs::path& path, const std::string& bytes)
    {
        fs::remove(path);
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The first half of a file of the set, as an interrupted copy leaves it.
    static std::string Half(const char* file)
    {
        const std::string bytes = Read(DataSetFolder() / file);
        return bytes.substr(0, bytes.size() / 2);
    }
    // Runs the program headless; its exit status and what it wrote to stderr.
    int Run(std::string& errors)
    {
        // Its own runtime, settings and data folders: another copy of the game running
        // on the machine must not take the start over.
        const std::string f = folder.string();
        const std::string command = "cd '" + f + "' && XDG_RUNTIME_DIR='" + f + "' XDG_CONFIG_HOME='" + f +
                                    "/config' XDG_DATA_HOME='" + f +
                                    "/home' LUMO_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                                    "LUMO_EXIT_AFTER_UPDATES=300 ASAN_OPTIONS=detect_leaks=0 ./birds 2>&1 >/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return -1;
        std::array<char, 4096> chunk;
        size_t got;
        while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
            errors.append(chunk.data(), got);
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(GameFailedStart, EachEndsNonZeroWithItsMessage)
{
    const std::string catalogue = Read(DataSetFolder() / "data/birds.ddm");
    const std::string manifest = Read(DataSetFolder() / "data/data.xml");
    const std::string gameIni = Read(DataSetFolder() / "game.ini");
    const std::string section = Read(DataSetFolder() / "data/game.ddi");

    // The first image entry of "game" made to name a file that is not there; the file it
    // names is the image damaged below.
    std::string brokenSection = section;
    std::string bankImage;
    for (size_t at = 4; at + Lumo::kImageDescriptorSize <= brokenSection.size(); at += Lumo::kImageDescriptorSize) {
        char* file = brokenSection.data() + at + 48;
        if (file[0] != '\0') {
            bankImage.assign(file, strnlen(file, Lumo::kImageFileSize));
            std::memset(file, 0, Lumo::kImageFileSize);
            std::strcpy(file, "data/nowhere/none.png");
            break;
        }
    }
    ASSERT_EQ(fs::path(bankImage).extension(), ".png") << bankImage;
    std::string noStageName = manifest;
    const size_t font = noStageName.find("FONT_STAGE_NAME");
    ASSERT_NE(font, std::string::npos);
    noStageName.replace(font, 15, "FONT_STAGE_NAMX");
    std::string noStage3 = gameIni;
    const size_t stage3 = noStage3.find("stage3=");
    ASSERT_NE(stage3, std::string::npos);
    noStage3.replace(stage3, 6, "stagex");

    struct Case {
        const char* what;
        const char* file;
        std::string bytes;  // empty: the file is removed
        std::string message;
    } cases[] = {
        {"no catalogue", "data/birds.ddm", "", "data/birds.ddm"},
        {"damaged catalogue", "data/birds.ddm", "JUNK" + catalogue.substr(4), "data/birds.ddm"},
        {"a font id missing", "data/data.xml", noStageName, "Font resource not found: FONT_STAGE_NAME"},
        {"an image of the common bank missing", "data/game.ddi", brokenSection, "- resource"},
        {"a stage key missing", "game.ini", noStage3, "stage3"},
        {"the text table cut to half", "data/birds.ddt", Half("data/birds.ddt"),
         "\"data/birds.ddt\" is missing or damaged"},
        {"the common bank cut to half", "data/game.ddi", Half("data/game.ddi"),
         "\"data/game.ddi\" is missing or damaged"},
        {"the loading bank cut to half", "data/game_l.ddi", Half("data/game_l.ddi"),
         "\"data/game_l.ddi\" is missing or damaged"},
        {"the on-demand bank cut to half", "data/game_sec.ddi", Half("data/game_sec.ddi"),
         "\"data/game_sec.ddi\" is missing or damaged"},
        {"the map cut to half", "data/map.lev", Half("data/map.lev"), "\"data/map.lev\" is missing or damaged"},
        // A file that is there but damaged is named whole and called damaged, not missing.
        {"an image of the common bank cut to half", bankImage.c_str(), Half(bankImage.c_str()),
         "- " + bankImage + " - is damaged"},
        {"a font's glyph image cut to half", "data/fonts/general.png", Half("data/fonts/general.png"),
         "Failed to load font: data/fonts/general.txt: \"data/fonts/general.png\" is damaged"},
        {"a sound cut to half", "data/sound/bomb.wav", Half("data/sound/bomb.wav"),
         "Failed to load sound: \"data/sound/bomb.wav\" is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnFoldersTo(c.file);
        const fs::path target = folder / c.file;
        if (c.bytes.empty())
            fs::remove(target);
        else
            Replace(target, c.bytes);
        std::string errors;
        EXPECT_NE(Run(errors), 0);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        fs::remove(target);
        fs::create_symlink(DataSetFolder() / c.file, target);
    }

    // And the set as it is starts and ends well.
    std::string errors;
    EXPECT_EQ(Run(errors), 0) << errors;
}

}  // namespace
}  // namespace LumoTest
