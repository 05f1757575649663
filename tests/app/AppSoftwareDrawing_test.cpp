// The software triangle drawing is ready as soon as the application exists: nothing
// but constructing it comes before a transformed or triangle blit onto a memory image.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AppTestSupport.h"
#include "core/Color.h"
#include "core/Matrix3x3.h"
#include "core/TexVertex.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"

TEST(AppSoftwareDrawing, RotatedAndTriangleBlitsDrawFromStartUp)
{
    LumoTest::TestFolder();
    LumoTest::TestApp app;

    const uint32_t texel = 0xFF3366CCu;
    Lumo::MemoryImage source(nullptr);
    std::vector<uint32_t> texels(8 * 8, texel);
    source.SetPixels(texels.data(), 8, 8, true);

    Lumo::MemoryImage rotated(nullptr);
    rotated.Create(16, 16);
    Lumo::AffineMatrix turn;
    turn.RotateRadians(0.5f);
    rotated.BlitTransformed(&source, 8.0f, 8.0f, turn, Lumo::Rect(0, 0, 16, 16), Lumo::Color::White,
                            Lumo::kDrawModeNormal, Lumo::Rect(0, 0, 8, 8), false);
    EXPECT_EQ(rotated.GetPixels()[8 * 16 + 8], texel);

    Lumo::MemoryImage triangles(nullptr);
    triangles.Create(16, 16);
    const Lumo::TexVertex tri[1][3] = {{{0, 0, 0, 0, 0}, {16, 0, 1, 0, 0}, {0, 16, 0, 1, 0}}};
    triangles.BlitTriangles(&source, tri, 1, Lumo::Rect(0, 0, 16, 16), Lumo::Color::White, Lumo::kDrawModeNormal, 0.0f,
                            0.0f, false);
    EXPECT_EQ(triangles.GetPixels()[4 * 16 + 4], texel);
}
