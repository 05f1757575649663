// The 3D capability test: its comparisons, the card lists and driver age, the registry
// cache, failures injected into its calls, and its results through a demo. The full
// drawing checks need GL and skip without it; the rest runs with GL denied.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DisplayFixture.h"
#include "display/D3DTester.h"
#include "display/DDInterface.h"
#include "platform/TempFolder.h"
#include "platform/debug.h"
#include "platform/registry.h"

using namespace Lumo;
using namespace DisplayTest;

namespace {

class TesterHost : public TestDisplayHost {
public:
    std::string RegistryKeyPath() const override { return "SOFTWARE\\LumoTest\\Tester\\"; }
    bool PlayingDemo() const override { return playing; }
    void DemoSyncText(std::string& text) override
    {
        if (playing)
            text = demo.at(next++);
        else
            demo.push_back(text);
    }
    void DemoSyncFlag(bool& flag) override
    {
        if (playing)
            flag = demo.at(next++) == "1";
        else
            demo.push_back(flag ? "1" : "0");
    }
    bool playing = false;
    std::vector<std::string> demo;
    size_t next = 0;
};

class D3DTesterTest : public ::testing::Test {
protected:
    // The checks draw with the machine's GL, a software one where there is no graphics
    // processor.
    SoftwareGL allowed{"1"};
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        PlatformTestReloadRegistry();
        PlatformTestClearFailures();
        PlatformTestResetDirectDraw();
        PlatformTestResetDirect3D();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(work.Path());
        window = MakeWindow(0, 0, 200, 200);
    }

    void TearDown() override
    {
        if (window)
            DestroyWindow(window);
        std::filesystem::current_path(previous);
        PlatformTestClearFailures();
        PlatformTestResetDirect3D();
    }

    // A test run with the default limits (6 and 14 MB).
    std::unique_ptr<D3DTester> Run(uint32_t minimum = 6, uint32_t recommended = 14)
    {
        auto tester = std::make_unique<D3DTester>(&host);
        tester->SetVideoMemoryLimits(minimum, recommended);
        tester->RunTest(nullptr, window);
        return tester;
    }

    // GL denied and a fixed adapter: the test stops at the device, with a failure.
    void WithoutGL()
    {
        PlatformTestSetD3DIdentity("Test Adapter 3000", "/nonexistent/test_dri.so");
        PlatformTestDenyGL(TRUE);
    }

    TempFolder config;
    TempFolder work;
    std::filesystem::path previous;
    TesterHost host;
    HWND window = nullptr;
};

TEST_F(D3DTesterTest, TheChecksPassOnTheStandInAndTheCacheSkipsThemNextTime)
{
    if (!PlatformTestGLAvailable())
        GTEST_SKIP() << "no GL in this process";
    auto first = Run();
    EXPECT_EQ(first->failureReason, "");
    EXPECT_EQ(first->warning, "");
    EXPECT_TRUE(first->firstRun);
    EXPECT_FALSE(first->cardDescription.empty());

    // The same adapter and limits: the cached result, without drawing.
    PlatformTestFailCall("IDirect3D7::CreateDevice", -1, 0);
    auto second = Run();
    EXPECT_EQ(second->failureReason, "");
    EXPECT_FALSE(second->firstRun);

    // Other limits: the test runs again (and meets the injected failure).
    auto third = Run(8, 14);
    EXPECT_EQ(third->failureReason, "DXError - CreateDevice: DSERR_GENERIC");
    EXPECT_TRUE(third->firstRun);
}

TEST_F(D3DTesterTest, InjectedFailuresGiveTheirTexts)
{
    if (!PlatformTestGLAvailable())
        GTEST_SKIP() << "no GL in this process";
    struct Case {
        const char* call;
        const char* failure;
    };
    const Case cases[] = {
        {"IDirectDraw7::GetDeviceIdentifier", "DXError - GetDeviceIdentifier: DSERR_GENERIC"},
        {"IDirectDraw7::QueryInterface IID_IDirect3D7", "DXError - QueryInterface IID_IDirect3D7: DSERR_NOINTERFACE"},
        {"IDirect3D7::CreateDevice", "DXError - CreateDevice: DSERR_GENERIC"},
        {"IDirect3DDevice7::EnumTextureFormats", "DXError - EnumTextureFormats: DSERR_GENERIC"},
        {"IDirect3DDevice7::BeginScene", "DXError - : DSERR_GENERIC"},
        {"IDirect3DDevice7::Clear", "DXError - Clear: DSERR_GENERIC"},
        {"IDirect3DDevice7::SetRenderState", "DXError - D3DRENDERSTATE_ALPHABLENDENABLE, TRUE: DSERR_GENERIC"},
        {"IDirectDrawSurface7::Lock", "DXError - Lock Texture: DSERR_GENERIC"},
        {"IDirect3DDevice7::DrawPrimitive", "DXError - DrawPrimitive: DSERR_GENERIC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        PlatformTestClearFailures();
        PlatformTestFailCall(c.call, 1, 0);
        auto tester = Run();
        EXPECT_EQ(tester->failureReason, c.failure);
    }
    PlatformTestClearFailures();

    // Texture formats: without A8R8G8B8 the test warns and draws in A4R4G4B4; without
    // either it fails.
    PlatformTestSetD3DTextureFormats(2 | 4);
    auto warned = Run();
    EXPECT_EQ(warned->failureReason, "");
    EXPECT_EQ(warned->warning, "A8R8G8B8 texture format not supported.");
    // (Other limits, so that the good result just cached does not answer.)
    PlatformTestSetD3DTextureFormats(4);
    EXPECT_EQ(Run(7, 14)->failureReason, "A4R4G4B4 and A8R8G8B8 texture formats not supported.");
}

TEST_F(D3DTesterTest, FailuresBeforeTheDevice)
{
    WithoutGL();
    auto tester = Run(100000, 100000);
    EXPECT_EQ(tester->failureReason, "Not enough video memory.");

    PlatformTestResetDirect3D();
    PlatformTestDenyGL(TRUE);
    EXPECT_EQ(Run()->failureReason, "DXError - GetDeviceIdentifier: DDERR_NO3D");

    WithoutGL();
    EXPECT_EQ(Run()->failureReason, "DXError - CreateDevice: DDERR_NO3D");
}

TEST_F(D3DTesterTest, CacheRoundTripAndItsKeys)
{
    WithoutGL();
    auto first = Run();
    EXPECT_TRUE(first->firstRun);
    EXPECT_EQ(first->failureReason, "DXError - CreateDevice: DDERR_NO3D");

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\LumoTest\\Tester\\Test3D", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    auto dword = [&](const char* name) {
        BYTE b[4] = {};
        DWORD size = 4, type = 0;
        RegQueryValueExA(key, name, nullptr, &type, b, &size);
        EXPECT_EQ(type, REG_DWORD) << name;
        return DWORD{b[0]} | DWORD{b[1]} << 8 | DWORD{b[2]} << 16 | DWORD{b[3]} << 24;
    };
    EXPECT_EQ(dword("Version"), 2u);
    EXPECT_EQ(dword("MinVidMemory"), 6u);
    EXPECT_EQ(dword("RecVidMemory"), 14u);
    BYTE guid[32] = {};
    DWORD size = sizeof(guid), type = 0;
    ASSERT_EQ(RegQueryValueExA(key, "DisplayGUID", nullptr, &type, guid, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(std::memcmp(guid, &first->displayGuid, 16), 0);
    char text[128] = {};
    size = sizeof(text);
    ASSERT_EQ(RegQueryValueExA(key, "FailureReason", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, first->failureReason.size() + 1);
    EXPECT_STREQ(text, first->failureReason.c_str());

    // A cached failure with matching limits and adapter: the test runs again, not first.
    auto again = Run();
    EXPECT_FALSE(again->firstRun);
    EXPECT_EQ(again->failureReason, "DXError - CreateDevice: DDERR_NO3D");

    // A good result cached: taken as it is, warning included.
    const char warning[] = "Unsupported video card: Test Adapter 3000";
    RegSetValueExA(key, "FailureReason", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    RegSetValueExA(key, "Warning", 0, REG_SZ, reinterpret_cast<const BYTE*>(warning), sizeof(warning));
    auto cached = Run();
    EXPECT_EQ(cached->failureReason, "");
    EXPECT_EQ(cached->warning, warning);
    EXPECT_FALSE(cached->firstRun);

    // Limits written with 6 and 14 do not match a run with 8 and 14.
    auto other = Run(8, 14);
    EXPECT_TRUE(other->firstRun);
    EXPECT_EQ(other->failureReason, "DXError - CreateDevice: DDERR_NO3D");

    // Another adapter: no match either.
    PlatformTestSetD3DIdentity("Another Adapter", "/nonexistent/other_dri.so");
    EXPECT_TRUE(Run(8, 14)->firstRun);
    RegCloseKey(key);
}

TEST_F(D3DTesterTest, CardListsAndDriverYear)
{
    struct Case {
        const char* name;
        const char* good;  // null: no "vhw.dat"
        const char* bad;   // null: no "vhwb.dat"
        int year;
        const char* description;
        bool supported;
    };
    const Case cases[] = {
        {"old driver, ati and a blank", nullptr, nullptr, 2001, "ATI Rage Pro", true},
        {"old driver, radeon in any case", nullptr, nullptr, 2001, "Mobility RADEON 9000", true},
        {"old driver, nothing known", nullptr, nullptr, 2001, "Matrox G400", false},
        {"ati without the blank", nullptr, nullptr, 2001, "Katie", false},
        {"newer driver", nullptr, nullptr, 2002, "Matrox G400", true},
        {"blocked by name in any case", nullptr, "  rage pro \n", 2005, "ATI RAGE PRO", false},
        {"an empty line blocks nothing", nullptr, "\n   \n", 2005, "ATI Rage Pro", true},
        {"listed as good", "voodoo\ng400\n", nullptr, 1999, "Matrox G400", true},
        {"not in the good list", "voodoo\n", nullptr, 2005, "Matrox G400", false},
        {"the bad list wins", "g400\n", "matrox\n", 2005, "Matrox G400", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(work / "vhw.dat");
        std::filesystem::remove(work / "vhwb.dat");
        if (c.good)
            work.Write("vhw.dat", c.good);
        if (c.bad)
            work.Write("vhwb.dat", c.bad);
        D3DTester tester;
        tester.driverYear = c.year;
        EXPECT_EQ(tester.IsCardSupported(c.description), c.supported);
    }
}

TEST_F(D3DTesterTest, BlendComparison)
{
    struct Case {
        uint32_t all;
        uint32_t firstPixel;
        int bad;
        bool uniform;
    };
    const Case cases[] = {
        {0xFF808080, 0xFF808080, 0, true},   {0xFF8F8F8F, 0xFF8F8F8F, 0, true},  // 675
        {0xFF909090, 0xFF909090, 0, true},                                       // 768
        {0xFF919191, 0xFF919191, 100, true}, {0xFF808080, 0xFF818181, 0, false},
        {0x00808080, 0xFF808080, 0, false},  // alpha is not compared, but uniformity is
    };
    for (const Case& c : cases) {
        D3DTestImage capture;
        capture.Resize(100, 100);
        capture.FillRect(0, 100, 100, c.all);
        capture.pixels[0] = c.firstPixel;
        bool uniform = true;
        EXPECT_EQ(capture.CheckUniform(0x808080, uniform), c.bad) << std::hex << c.all;
        EXPECT_EQ(uniform, c.uniform) << std::hex << c.all;
    }
    // The stripes drawn two pixels up and left keep their column parity.
    D3DTestImage stripes;
    stripes.Resize(64, 64);
    stripes.FillStripes();
    EXPECT_EQ(stripes.CountStripeErrors(), 0);
    stripes.pixels[5] = 0xFF000000;
    EXPECT_EQ(stripes.CountStripeErrors(), 1);

    // 16-bit captures: each channel's top bit lands on bit 23, 15 or 7.
    uint16_t surface[2] = {0xF800, 0x001F};
    DDSURFACEDESC2 desc{};
    desc.lpSurface = surface;
    desc.lPitch = 4;
    desc.ddpfPixelFormat.dwRGBBitCount = 16;
    desc.ddpfPixelFormat.dwRBitMask = 0xF800;
    desc.ddpfPixelFormat.dwGBitMask = 0x07E0;
    desc.ddpfPixelFormat.dwBBitMask = 0x001F;
    D3DTestImage capture;
    capture.Resize(2, 1);
    ConvertLockedSurface16(capture, desc);
    EXPECT_EQ(capture.pixels[0], 0xFFF80000u);
    EXPECT_EQ(capture.pixels[1], 0xFF0000F8u);
}

TEST_F(D3DTesterTest, ResultsGoIntoADemoAndComeBackFromIt)
{
    WithoutGL();
    auto recorded = Run();
    ASSERT_EQ(host.demo.size(), 3u);
    EXPECT_EQ(host.demo[0], recorded->failureReason);
    EXPECT_EQ(host.demo[2], "1");

    // Played back: nothing is tested, the recorded values are the results.
    host.demo = {"", "Low video memory.", "0"};
    host.playing = true;
    PlatformTestFailCall("IDirectDraw7::GetDeviceIdentifier", -1, 0);
    auto replayed = Run();
    EXPECT_EQ(replayed->failureReason, "");
    EXPECT_EQ(replayed->warning, "Low video memory.");
    EXPECT_FALSE(replayed->firstRun);
}

}  // namespace

namespace {

TEST_F(D3DTesterTest, TheDisplayDecidesFromTheResultsOnce)
{
    struct Case {
        const char* name;
        bool auto3D, chosen, stored, gl;
        bool tested, use3D;
    };
    const Case cases[] = {
        {"neither: no test", false, false, false, true, false, false},
        {"automatic, passing", true, false, false, true, true, true},
        {"automatic, failing", true, false, false, false, true, false},
        {"chosen off stays off", false, true, false, true, true, false},
        {"chosen on, failing", false, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.gl && !PlatformTestGLAvailable())
            continue;
        PlatformTestResetDirect3D();
        if (!c.gl)
            WithoutGL();
        std::filesystem::remove_all(config.Path() + "/lumo");
        PlatformTestReloadRegistry();
        host.auto3D = c.auto3D;
        host.use3DChosen = c.chosen;
        DDInterface display(&host);
        display.use3D = c.stored;
        ASSERT_EQ(display.Init(window, true), RESULT_OK) << display.errorText;
        EXPECT_EQ(display.tester != nullptr, c.tested);
        EXPECT_EQ(display.use3D, c.use3D);
        // A later Init keeps the decision and makes no second tester.
        D3DTester* tester = display.tester;
        ASSERT_EQ(display.Init(window, true), RESULT_OK) << display.errorText;
        EXPECT_EQ(display.tester, tester);
        EXPECT_EQ(display.use3D, c.use3D);
    }
}

// A GL that draws on the processor is no hardware acceleration: its device is refused as
// a missing HAL device is, unless LUMO_ALLOW_SOFTWARE_GL=1 asks for it. Refused and
// allowed are two adapters to the cache, so neither result is taken for the other.
TEST_F(D3DTesterTest, ASoftwareGLOffersNoHardwareDevice)
{
    if (!PlatformTestGLAvailable())
        GTEST_SKIP() << "no GL in this process";
    const char* const llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
    const char* const swrast = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
    struct Case {
        const char* description;
        const char* driver;
        const char* allow;  // null: not set
        bool refused;
    };
    const Case cases[] = {
        {llvmpipe, swrast, "1", false},
        {llvmpipe, swrast, nullptr, true},
        {llvmpipe, swrast, "0", true},
        {llvmpipe, "", "yes", true},
        {"SOFTPIPE", "", nullptr, true},
        {"Software Rasterizer", "", nullptr, true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "/usr/lib/x86_64-linux-gnu/dri/iris_dri.so", nullptr, false},
        {"AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)", "/usr/lib/dri/radeonsi_dri.so", nullptr, false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", swrast, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.description) + " | " + c.driver + " | " + (c.allow ? c.allow : "unset"));
        SoftwareGL allow(c.allow);
        PlatformTestSetD3DIdentity(c.description, c.driver);
        EXPECT_EQ(Run()->failureReason, c.refused ? "DXError - CreateDevice: DDERR_NO3D" : "");
    }
}

// Once set up, the display says in its debug output which road it took, and why not the
// 3D one.
TEST_F(D3DTesterTest, TheDisplaySaysWhichRoadItTook)
{
    if (!PlatformTestGLAvailable())
        GTEST_SKIP() << "no GL in this process";
    // Named as the software GL, or the machine's own GL (allowed, whatever it is).
    struct Case {
        bool auto3D, chosen, stored;
        const char* allow;
        bool namedSoftware;
        const char* road;
    };
    const Case cases[] = {
        {true, false, false, nullptr, true,
         "display: software road (DXError - CreateDevice: DDERR_NO3D on llvmpipe (LLVM 15.0.6, 256 bits))"},
        {true, false, false, "1", false, "display: 3D road"},
        {false, false, false, "1", false, "display: software road (3D not asked for)"},
        {false, true, false, "1", false, "display: software road (3D not chosen)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        SoftwareGL allow(c.allow);
        PlatformTestResetDirect3D();
        if (c.namedSoftware)
            PlatformTestSetD3DIdentity("llvmpipe (LLVM 15.0.6, 256 bits)", "/usr/lib/dri/swrast_dri.so");
        std::filesystem::remove_all(config.Path() + "/lumo");
        PlatformTestReloadRegistry();
        host.auto3D = c.auto3D;
        host.use3DChosen = c.chosen;
        DDInterface display(&host);
        display.use3D = c.stored;
        ASSERT_EQ(display.Init(window, true), RESULT_OK) << display.errorText;
        EXPECT_EQ(display.RoadLine(), c.road);
        char recent[4096] = {};
        PlatformRecentDebugOutput(recent, sizeof recent);
        const std::string output = recent;
        const std::string line = std::string(c.road) + "\n";
        EXPECT_TRUE(output.size() >= line.size() && output.compare(output.size() - line.size(), line.size(), line) == 0)
            << output;
    }
}

}  // namespace
