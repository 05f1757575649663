/*
 * Checks the report of allocations that were not released. Tests feed invented addresses and sizes
 * to a tracker, make it dump and compare the text with the expected lines. The report goes to a
 * fixed file name in the current folder, so the fixture first moves the process into a fresh
 * folder and returns afterwards. The same text goes to stderr, which is captured around the dumps
 * that produce output.
 */
#include "core/LeakTracker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

using Lumo::LeakTracker;

namespace {

// Runs each test in a fresh working folder, where the report is written.
class LeakTrackerTest : public testing::Test {
protected:
    // The working folder belongs to the whole process, so the old one is saved first. The random
    // suffix keeps simultaneous runs apart.
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path() /
                 ("lumo_leaks_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                  std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    void TearDown() override
    {
        // Leave the folder before deleting it: some systems refuse to remove the current folder,
        // and others would leave the process in one that no longer exists.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    static std::string ReadReport()
    {
        // A missing report reads as an empty string, which then fails the header check in Body.
        std::ifstream in("mem_leaks.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Everything after the header's date line(s).
    static std::string Body(const std::string& report)
    {
        EXPECT_EQ(report.rfind("Memory Leak Report for ", 0), 0u);
        // The header holds the date, which changes from run to run, so the comparison starts after
        // the first blank line. Without a blank line the result is empty and the caller's
        // comparison fails.
        size_t end = report.find("\n\n");
        return end == std::string::npos ? std::string() : report.substr(end + 2);
    }

    std::filesystem::path previous;
    std::filesystem::path folder;
};

const char kDashes[] = "-----------------------------------------------------------\n";

TEST_F(LeakTrackerTest, EmptyTableReport)
{
    LeakTracker tracker;
    testing::internal::CaptureStderr();
    tracker.DumpLeaks();
    std::string debug = testing::internal::GetCapturedStderr();
    std::string report = ReadReport();
    EXPECT_EQ(Body(report), std::string(kDashes) + "Total Unfreed: 0 bytes (0KB)\n\n");
    // The stderr copy has one extra newline in front and is otherwise identical to the file.
    EXPECT_EQ(debug, "\n" + report);
}

TEST_F(LeakTrackerTest, LinesInAddressOrderWithPluralAndTotals)
{
    LeakTracker tracker;
    // Added out of order, so the expected lines prove the sorting by address. The freed block at
    // 0x4000 drops out, leaving 1 + 2 + 1535 = 1538 bytes.
    tracker.AddAllocation(0x3000, 1535, "big.cpp", 30);
    tracker.AddAllocation(0x1000, 1, "one.cpp", 10);
    tracker.AddAllocation(0x2000, 2, "two.cpp", 20);
    tracker.AddAllocation(0x4000, 7, "freed.cpp", 40);
    tracker.RemoveAllocation(0x4000);
    tracker.RemoveAllocation(0x9999);  // unknown: nothing happens
    testing::internal::CaptureStderr();
    tracker.DumpLeaks();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Body(ReadReport()),
              "one.cpp(10) : Leak 1 byte\n"
              "two.cpp(20) : Leak 2 bytes\n"
              "big.cpp(30) : Leak 1535 bytes\n" +
                  std::string(kDashes) + "Total Unfreed: 1538 bytes (1KB)\n\n");
}

TEST_F(LeakTrackerTest, ExitHookDumpsOnlyWhenAskedAndStopsTracking)
{
    {
        LeakTracker quiet;
        quiet.AddAllocation(0x10, 1536, "a.cpp", 1);
        // Without the dump flag the hook still ends tracking, but writes no file even though an
        // allocation is outstanding.
        quiet.AtExit();
        EXPECT_FALSE(quiet.IsAlive());
    }
    EXPECT_FALSE(std::filesystem::exists("mem_leaks.txt"));

    LeakTracker tracker;
    tracker.AddAllocation(0x10, 1536, "a.cpp", 1);
    tracker.SetDumpAtExit(true);
    testing::internal::CaptureStderr();
    tracker.AtExit();
    testing::internal::GetCapturedStderr();
    std::string report = ReadReport();
    // 1536 bytes are exactly 1.5 KB. The expected 1KB shows that the division drops the fraction
    // and doesn't round up.
    EXPECT_NE(report.find("Total Unfreed: 1536 bytes (1KB)\n"), std::string::npos);

    // After the hook the tracker writes nothing more.
    std::filesystem::remove("mem_leaks.txt");
    // The first report has just been deleted, so a file found after this call could come from this
    // call alone.
    tracker.DumpLeaks();
    EXPECT_FALSE(std::filesystem::exists("mem_leaks.txt"));
}

}  // namespace
