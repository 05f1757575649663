#include "app/LumoAppBase.h"

#include <gtest/gtest.h>

using Lumo::LumoAppBase;

TEST(LumoAppBase, PublishesItselfAndFillsTheSaturationTable)
{
    {
        LumoAppBase app;
        EXPECT_EQ(Lumo::gLumoApp, &app);
        EXPECT_EQ(app.saturationTable[0], 0);
        EXPECT_EQ(app.saturationTable[200], 200);
        EXPECT_EQ(app.saturationTable[255], 255);
        EXPECT_EQ(app.saturationTable[511], 255);
    }
    EXPECT_EQ(Lumo::gLumoApp, nullptr);
}
