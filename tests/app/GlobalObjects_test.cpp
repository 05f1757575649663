// The process-wide objects exist before main: the framework's generator gives the
// sequence of its default seed until Init reseeds it, and the 3D renderer's error text
// and scene flag can be written by a static initialiser of the program's own, whichever
// file's initialisers run first. (The crash catcher installed with them is shown by the
// crash probe: a fault in the application's constructor is reported, see
// CrashProbeHeadless.sh.)
//
// Other tests of this program change what these tests read (an application's Init
// reseeds the generator, the 3D tests clear the error text), so each runs its checks in a
// fresh run of this program that runs that test alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/GlobalObjects.h"
#include "core/MersenneTwister.h"
#include "display/D3DInterface.h"

extern char** environ;

namespace {

constexpr const char* kFreshRun = "LUMO_TEST_GLOBAL_OBJECTS_FRESH_RUN";
const std::string kEarlyText = "written before main, longer than a short text kept inline";

bool InFreshRun() { return std::getenv(kFreshRun) != nullptr; }

// Runs before main, as a game's own start-up globals would (in the fresh run only: the
// other tests expect no failed scene).
const bool kWroteBeforeMain = [] {
    if (!InFreshRun())
        return false;
    Lumo::D3DErrorText() = kEarlyText;
    Lumo::D3DSceneFailed() = true;
    return true;
}();

// The exit status of a fresh run of this program that runs only the current test.
int RunCurrentTestAlone()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string self = "/proc/self/exe";
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::vector<char*> argv = {self.data(), filter.data(), nullptr};
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v)
        variables.emplace_back(*v);
    variables.push_back(std::string(kFreshRun) + "=1");
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(GlobalObjects, BeforeInitTheGeneratorGivesTheDefaultSeedsSequence)
{
    if (!InFreshRun()) {
        EXPECT_EQ(RunCurrentTestAlone(), 0);
        return;
    }
    EXPECT_TRUE(Lumo::GlobalObjectsMade());
    Lumo::MersenneTwister reference(4357);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Lumo::RandomNext(), reference.Next()) << i;
}

TEST(GlobalObjects, The3DErrorTextAndSceneFlagWrittenBeforeMainAreKept)
{
    if (!InFreshRun()) {
        EXPECT_EQ(RunCurrentTestAlone(), 0);
        return;
    }
    EXPECT_TRUE(kWroteBeforeMain);
    EXPECT_EQ(Lumo::D3DErrorText(), kEarlyText);
    EXPECT_TRUE(Lumo::D3DSceneFailed());
}
