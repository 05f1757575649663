// Entry of every test binary: runs headless unless told otherwise, so tests behave the
// same from CTest and by hand.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Every test process keeps its files in a home of its own under the build tree: the
// settings file, the data and cache folders, the runtime folder and temporary files.
// Nothing a test does reaches the user's own files, and nothing one run leaves behind
// (a cached 3D decision, a saved player) steers the next.
//
// A walk script that already made a home names it in LUMO_TEST_HOME; a test binary it
// starts then keeps the folders the walk chose and fills in only the missing ones. Any
// other start gets a fresh home, removed again when every test passed. Returns the
// folder to remove, or an empty path.
std::filesystem::path MakeTestHome(const char* program)
{
    const char* given = std::getenv("LUMO_TEST_HOME");
    const bool inherited = given != nullptr && given[0] == '/';
    std::string home;
    if (inherited) {
        home = given;
    } else {
        std::filesystem::create_directories(LUMO_TEST_HOMES);
        std::string name = std::filesystem::path(program).filename().string();
        std::string pattern = std::string(LUMO_TEST_HOMES) + "/" + name + ".XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("test home");
            std::exit(2);
        }
        home = pattern;
    }
    const int overwrite = inherited ? 0 : 1;
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {
        {"HOME", ""},
        {"XDG_CONFIG_HOME", "/config"},
        {"XDG_DATA_HOME", "/data"},
        {"XDG_CACHE_HOME", "/cache"},
        {"XDG_STATE_HOME", "/state"},
        {"XDG_RUNTIME_DIR", "/run"},
        {"TMPDIR", "/tmp"},
    };
    for (const auto& f : folders) {
        const std::string path = home + f.folder;
        mkdir(path.c_str(), 0700);  // private, as the runtime folder must be
        setenv(f.variable, path.c_str(), overwrite);
    }
    setenv("LUMO_TEST_HOME", home.c_str(), 1);
    return inherited ? std::filesystem::path() : std::filesystem::path(home);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path home = MakeTestHome(argv[0]);
    setenv("LUMO_HEADLESS", "1", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The software GL driver otherwise keeps a pool of worker threads and a shader-cache
    // writer alive until exit, where the leak checker has to stop every one of them; on a
    // busy machine that has crashed the checker after all tests had passed. Drawing in the
    // calling thread gives the same pictures, and tests leave no cache in the home folder.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    setenv("LUMO_SOURCE_DIR", LUMO_SOURCE_DIR, 0);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A failed run keeps its home to be looked at.
    if (result == 0 && !home.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    return result;
}
