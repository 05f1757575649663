// Shared-image handles: counting, the sweep flag and ownership of plain images.
#include "graphics/ImageHandle.h"

#include <gtest/gtest.h>

#include "TestImageRegistry.h"
#include "graphics/MemoryImage.h"

using namespace Lumo;

namespace {

struct ImageHandleTest : ::testing::Test {
    LumoTest::TestImageRegistry app;  // receives the sweep flag
    Image shared;
    CountedImage record;
    void SetUp() override
    {
        record.image = &shared;
        app.sharedImagesReleasable = false;
    }
};

}  // namespace

TEST_F(ImageHandleTest, TheLastReleaseAsksForASweep)
{
    ImageHandle a, b;
    a = &record;
    b = a;
    EXPECT_EQ(record.refCount, 2);
    EXPECT_EQ(b.GetImage(), &shared);
    EXPECT_EQ(b.SharedImage(), &shared);
    a.Release();
    EXPECT_EQ(record.refCount, 1);
    EXPECT_FALSE(app.sharedImagesReleasable);
    b.Release();
    EXPECT_EQ(record.refCount, 0);
    EXPECT_TRUE(app.sharedImagesReleasable);
    EXPECT_EQ(b.GetImage(), nullptr);
}

TEST_F(ImageHandleTest, SelfAssignmentCountsDownAndUpAgain)
{
    ImageHandle a;
    a = &record;
    ImageHandle& same = a;
    a = same;
    EXPECT_EQ(record.refCount, 1);
    EXPECT_TRUE(app.sharedImagesReleasable);  // the count touched 0 on the way
    EXPECT_EQ(a.GetImage(), &shared);
    a.Release();
}

TEST_F(ImageHandleTest, CopiesNeverOwnThePlainImage)
{
    ImageHandle owner;
    owner = static_cast<Image*>(new MemoryImage(static_cast<ImageRegistry*>(nullptr)));
    owner.ownsUnshared = true;
    owner = &record;  // a record besides the plain image: the plain one is released
    EXPECT_EQ(owner.unshared, nullptr);

    Image* plain = new MemoryImage(static_cast<ImageRegistry*>(nullptr));
    owner = plain;
    ImageHandle copy(owner);
    EXPECT_EQ(copy.GetImage(), plain);
    EXPECT_FALSE(copy.ownsUnshared);
    EXPECT_EQ(record.refCount, 0);  // owner's record went with its Release
    EXPECT_NE(copy.AsMemoryImage(), nullptr);
    copy.Release();   // does not delete
    owner.Release();  // deletes (ASan would flag a double delete)
    EXPECT_EQ(owner.GetImage(), nullptr);
}

TEST_F(ImageHandleTest, AssigningTheCarriedImageAgainKeepsIt)
{
    ImageHandle h;
    Image* plain = new MemoryImage(static_cast<ImageRegistry*>(nullptr));
    h = plain;
    h.ownsUnshared = true;
    h = plain;
    ASSERT_EQ(h.GetImage(), plain);
    EXPECT_EQ(plain->GetWidth(), 0);  // still alive
    ImageHandle& same = h;
    h = same;
    EXPECT_EQ(h.GetImage(), plain);
    h.Release();
}
