// The process-wide objects exist before main: the framework's generator gives the
// sequence of its default seed until Init reseeds it. (The crash catcher installed with
// them is shown by the crash probe: a fault in the application's constructor is
// reported, see CrashProbeHeadless.sh.)
#include <gtest/gtest.h>

#include "app/GlobalObjects.h"
#include "core/MersenneTwister.h"

TEST(GlobalObjects, BeforeInitTheGeneratorGivesTheDefaultSeedsSequence)
{
    EXPECT_TRUE(Lumo::GlobalObjectsMade());
    Lumo::MersenneTwister reference(4357);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Lumo::RandomNext(), reference.Next()) << i;
}
