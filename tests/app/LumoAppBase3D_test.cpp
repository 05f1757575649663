// The application around the 3D capability test: the stored choice "Is3D" forgotten
// after the test's first run, what it supports and recommends, the questions at exit
// and the scene flag a failed present clears. Headless.
#include <gtest/gtest.h>

#include <string>

#include "AppTestSupport.h"
#include "display/D3DInterface.h"
#include "display/D3DTester.h"
#include "display/DDInterface.h"
#include "platform/cmdline.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/msgbox.h"
#include "platform/testing.h"
#include "support/SoftwareGL.h"

using LumoTest::TestApp;

namespace {

class LumoAppBase3DTest : public ::testing::Test {
protected:
    // As a fixture member this is built before SetUp runs and destroyed after TearDown, so it
    // covers the whole of a test, including the resets at both ends.
    LumoTest::SoftwareGL allowed{"1"};
    void SetUp() override
    {
        LumoTest::TestFolder();
        PlatformTestSetCommandLine("prog");
        PlatformTestResetDirectDraw();
        PlatformTestResetDirect3D();
        PlatformTestClearMessageBoxes();
    }
    // The scene flag, the command line and the platform's queues outlive a single test, so they
    // are put back here even when an ASSERT left the test body early.
    void TearDown() override
    {
        PlatformTestClearFailures();
        PlatformTestResetDirectDraw();
        PlatformTestResetDirect3D();
        PlatformTestClearMessageBoxes();
        PlatformTestSetCommandLine(nullptr);
        Lumo::D3DSceneFailed() = false;
    }

    // The counter is static, so the number goes on rising across cases and tests: the first call
    // gives LumoTest\App3D1, the next LumoTest\App3D2. No case can read a choice that an earlier
    // one stored.
    static std::string NewKey()
    {
        static int count = 0;
        return "LumoTest\\App3D" + std::to_string(++count);
    }

    // -1 absent, else the stored value.
    static int StoredIs3D(const std::string& key)
    {
        // Reads through a second application that is never initialised, so looking at the key
        // cannot itself start a 3D test or change the value.
        TestApp reader;
        reader.registryKey = key;
        bool value = false;
        if (!reader.ReadRegistryBool("Is3D", value))
            return -1;
        return value ? 1 : 0;
    }
};

TEST_F(LumoAppBase3DTest, TheTestsFirstRunForgetsTheStoredChoice)
{
    struct Case {
        const char* name;
        bool gl;
        bool uses, supports, recommends;
    };
    const Case cases[] = {
        {"passing", true, true, true, true},
        {"failing", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The passing case needs a working GL and is skipped without one. The failing case denies
        // GL itself and so runs on any machine.
        if (c.gl && !PlatformTestGLAvailable())
            continue;
        PlatformTestResetDirect3D();
        PlatformTestDenyGL(c.gl ? FALSE : TRUE);
        const std::string key = NewKey();
        {
            TestApp writer;
            writer.registryKey = key;
            ASSERT_TRUE(writer.WriteRegistryBool("Is3D", true));
        }
        {
            TestApp app;
            app.registryKey = key;
            ASSERT_TRUE(app.Init());
            EXPECT_EQ(app.Uses3D(), c.uses);
            EXPECT_EQ(app.Supports3D(), c.supports);
            EXPECT_EQ(app.Recommends3D(), c.recommends);
            ASSERT_NE(app.display->tester, nullptr);
            EXPECT_TRUE(app.display->tester->firstRun);
            // The application is still alive here, so the value was removed during Init and not by
            // the code that runs at exit.
            EXPECT_EQ(StoredIs3D(key), -1);
        }
        // Nothing stored and nothing asked: the next start makes no test.
        TestApp next;
        next.registryKey = key;
        ASSERT_TRUE(next.Init());
        EXPECT_EQ(next.display->tester, nullptr);
        EXPECT_FALSE(next.Uses3D());
    }
    // Counted once after both cases. The applications above have been destroyed by now, so this
    // covers their exits as well as their starts.
    EXPECT_EQ(PlatformTestMessageBoxCount(), 0);
}

TEST_F(LumoAppBase3DTest, AtExitASwitchTo3DIsConfirmedAndAFailedSceneQuestioned)
{
    struct Case {
        const char* name;
        bool threeDAtExit, changed, sceneFailed;
        int answer;
        const char* question;  // a part of the text, or null for no question
        int stored;            // -1 absent
    };
    // The two questions store different things. Yes to a switch stores 1 and No leaves nothing.
    // After a failed scene it is No that stores 0, while Yes leaves nothing.
    const Case cases[] = {
        {"switched on, kept", true, true, false, IDYES, "switched on during this session", 1},
        {"switched on, not kept", true, true, false, IDNO, "switched on during this session", -1},
        {"switched off", false, true, false, IDYES, nullptr, -1},
        {"a scene failed, 3D turned off", false, false, true, IDNO, "may not have been working", 0},
        {"a scene failed, 3D kept", false, false, true, IDYES, "may not have been working", -1},
        {"switched on and a scene failed: one question", true, true, true, IDYES, "switched on", 1},
    };
    PlatformTestDenyGL(TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformTestClearMessageBoxes();
        const std::string key = NewKey();
        {
            // The questions come from the application's destructor at the end of this scope, so
            // the fields, the scene flag and the answer must all be in place before the closing
            // brace. They are set after Init, which makes its own choice about 3D.
            TestApp app;
            app.registryKey = key;
            ASSERT_TRUE(app.Init());
            app.display->use3D = c.threeDAtExit;
            app.use3DChanged = c.changed;
            Lumo::D3DSceneFailed() = c.sceneFailed;
            PlatformTestQueueMessageBoxAnswer(c.answer);
        }
        // Cleared only after the destructor above has read it, and before StoredIs3D builds
        // another application that would otherwise find it still set.
        Lumo::D3DSceneFailed() = false;
        if (!c.question) {
            EXPECT_EQ(PlatformTestMessageBoxCount(), 0);
        } else {
            ASSERT_EQ(PlatformTestMessageBoxCount(), 1);
            char text[512] = {}, caption[128] = {};
            PlatformTestMessageBoxText(0, text, sizeof(text));
            PlatformTestMessageBoxCaption(0, caption, sizeof(caption));
            EXPECT_NE(std::string(text).find(c.question), std::string::npos) << text;
            EXPECT_STREQ(caption, " Hardware Acceleration Confirmation");
            EXPECT_EQ(PlatformTestMessageBoxType(0), static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        }
        EXPECT_EQ(StoredIs3D(key), c.stored);
    }
}

TEST_F(LumoAppBase3DTest, AFailedPresentClearsTheSceneFlag)
{
    TestApp app;
    ASSERT_TRUE(app.Init());
    Lumo::D3DSceneFailed() = true;
    // The failure has to be armed after Init, so that it meets the repaint below and not a blit
    // made while starting.
    PlatformTestFailCall("IDirectDrawSurface::Blt", 1, 0);
    app.RepaintScreen(nullptr);
    EXPECT_FALSE(Lumo::D3DSceneFailed());
}

}  // namespace
