// The debug output kept for crash reports.
#include "platform/debug.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Recent(size_t size)
{
    std::string text(size, '\0');
    text.resize(PlatformRecentDebugOutput(text.data(), size));
    return text;
}

TEST(DebugOutput, TheRecentOutputIsTheLatestWholeLinesThatFit)
{
    // More than the kept amount: what is kept is the tail of what was written, from
    // the start of a line, up to the last.
    std::string all;
    for (int i = 0; i < 100; ++i) {
        std::string line = "line " + std::to_string(i) + std::string(90, '.') + "\n";
        OutputDebugStringA(line.c_str());
        all += line;
    }
    std::string kept = Recent(8192);
    ASSERT_GT(kept.size(), 3900u);
    ASSERT_LE(kept.size(), 4096u);
    EXPECT_EQ(kept, all.substr(all.size() - kept.size()));
    EXPECT_EQ(all[all.size() - kept.size() - 1], '\n');

    // A small buffer takes the end, still from a line's start.
    std::string small = Recent(250);
    EXPECT_EQ(small, all.substr(all.size() - 2 * 98));
    char none[1] = {'x'};
    EXPECT_EQ(PlatformRecentDebugOutput(none, 1), 0u);
    EXPECT_EQ(none[0], '\0');
}

}  // namespace
