// The layer's fault handling pieces: exception codes of signals, and the memory probe
// that never faults.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/mman.h>

#include "platform/crash.h"

// Calls three services of the platform layer directly, without raising a signal: translating a
// signal and its code, probing a memory range, and tracing a code address to its module file,
// segment and offset. The tests share no state and can run in any order.
TEST(CrashHandlerTest, SignalsBecomeExceptionCodes)
{
    struct Case {
        int signal;
        int code;
        DWORD exception;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0xC0000005}, {SIGBUS, BUS_ADRERR, 0xC0000006}, {SIGILL, ILL_ILLOPC, 0xC000001D},
        {SIGTRAP, TRAP_BRKPT, 0x80000003},  {SIGFPE, FPE_INTDIV, 0xC0000094}, {SIGFPE, FPE_INTOVF, 0xC0000095},
        {SIGFPE, FPE_FLTDIV, 0xC000008E},   {SIGFPE, FPE_FLTOVF, 0xC0000091}, {SIGFPE, FPE_FLTUND, 0xC0000093},
        {SIGFPE, FPE_FLTRES, 0xC000008F},   {SIGFPE, FPE_FLTINV, 0xC0000090}, {SIGABRT, 0, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformExceptionCodeOf(c.signal, c.code), c.exception) << c.signal << " " << c.code;
}

TEST(CrashHandlerTest, MemoryProbeNeverFaults)
{
    int local = 7;
    EXPECT_TRUE(PlatformMemoryReadable(&local, sizeof local));
    EXPECT_FALSE(PlatformMemoryReadable(nullptr, 8));
    // A mapped page followed by a hole: the page reads, a range into the hole does not.
    long page = 4096;
    // Mapping two pages and giving back the second makes a hole right behind the first.
    char* pages =
        static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    munmap(pages + page, page);
    EXPECT_TRUE(PlatformMemoryReadable(pages, page));
    // Eight of these 16 bytes are mapped and eight are not, so testing only the first byte would
    // wrongly succeed.
    EXPECT_FALSE(PlatformMemoryReadable(pages + page - 8, 16));
    munmap(pages, page);
}

TEST(CrashHandlerTest, CodeAddressesLieInALoadableSegment)
{
    char path[1024];
    uint32_t segment = 0;
    uint32_t offset = 0;
    ASSERT_TRUE(PlatformLocateCodeAddress(reinterpret_cast<uint64_t>(&PlatformExceptionCodeOf), path, sizeof path,
                                          &segment, &offset));
    EXPECT_NE(std::string(path).find("libLumoPlatform.so"), std::string::npos);
    EXPECT_GE(segment, 1u);
    // No module lies at this address. The path must come back empty, not still holding the
    // library's name from the call above.
    EXPECT_FALSE(PlatformLocateCodeAddress(0x10, path, sizeof path, &segment, &offset));
    EXPECT_STREQ(path, "");
}
