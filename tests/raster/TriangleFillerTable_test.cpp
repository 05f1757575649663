/*
 * Checks that the dispatch table maps each combination of pixel format and drawing flags to the
 * right filler. ExpectedMember rebuilds the filler's name from the table index, and the reference
 * list of members turns the stored pointer into a name to compare with. The last test rewrites the
 * global table and then puts the defaults back, which tests that run after it in the same process
 * rely on.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "FillerMembers.h"
#include "raster/TriangleFillerTable.h"

using namespace Lumo;

namespace {

// The member each entry must hold, by the naming rule of the family.
std::string ExpectedMember(int index)
{
    static const char* formats[] = {"8888", "888", "565", "555"};
    // Each format has 32 entries: 16 untextured, then 16 textured. Within a half, bit 3 is blend,
    // bit 2 vertex colours, bit 1 modulate and bit 0 bilinear.
    const int group = index / 32, offset = index % 32;
    const std::string format = formats[group];
    if (offset < 16) {
        // Blend and bilinear do not change the untextured filler, so several entries hold the same
        // one.
        const bool vertexColours = offset & 4, modulate = offset & 2;
        if (!vertexColours)
            return "FillTriangleNothing";
        return "FillTriangle" + format + (modulate ? "GouraudModulate" : "Gouraud");
    }
    const int o = offset - 16;
    const bool blend = o & 8, gouraud = o & 4, modulate = o & 2, bilinear = o & 1;
    // Without blending, shading or tint, 8888 and 888 write the same pixels, so they share one
    // 32-bit filler.
    const bool shared = group < 2 && !blend && !gouraud && !modulate;
    return "FillTriangle" + (shared ? std::string("32") : format) + "Tex" + (blend ? "Blend" : "") +
           (gouraud ? "Gouraud" : "") + (modulate ? "Modulate" : "") + (bilinear ? "Bilinear" : "");
}

}  // namespace

TEST(TriangleFillerTable, EveryEntryHoldsItsMember)
{
    // The table the dispatch reads holds its fillers with no set-up call, as do the defaults.
    std::map<TriangleFiller, std::string> names;
    for (const auto& m : RasterReference::AllMembers())
        names[m.fill] = m.name;
    // Two members with one address would collapse into one key and lower the count, and then names
    // could not tell them apart. The 71 are 62 textured, 8 untextured and the one that draws
    // nothing.
    ASSERT_EQ(names.size(), 71u);
    for (int i = 0; i < TriangleFillerCount; ++i)
        EXPECT_EQ(names[TriangleFillerTable[i]], ExpectedMember(i)) << "entry " << i;
    for (int i = 0; i < TriangleFillerCount; ++i)
        EXPECT_EQ(names[DefaultTriangleFillers[i]], ExpectedMember(i)) << "entry " << i;
}

TEST(TriangleFillerTable, IndexAndGroup)
{
    // For example 0x565 is group 2, so 2 * 32 + 16 (textured) + 8 (blend) + 2 (modulate) = 90.
    const struct {
        PixelFormatCode format;
        bool tex, blend, vc, mod, bil;
        int index;
    } cases[] = {
        {0x565, true, true, false, true, false, 90},
        {0x8888, true, false, false, false, false, 16},
        {0x888, true, false, false, false, false, 48},
        {0x555, false, false, true, true, false, 102},
        {0x555, false, false, true, true, true, 103},
        {0x1234, true, true, true, true, true, 31},  // unknown codes draw as 0x8888
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillerIndex(c.format, c.tex, c.blend, c.vc, c.mod, c.bil), c.index) << c.index;
    EXPECT_EQ(FormatGroup(0x8888), 0);
    EXPECT_EQ(FormatGroup(0x888), 1);
    EXPECT_EQ(FormatGroup(0x565), 2);
    EXPECT_EQ(FormatGroup(0x555), 3);
}

TEST(TriangleFillerTable, DispatchDrawsThroughTheTableOnly)
{
    // Alpha and red are 255.0 in 16.16, and the positions span 4 pixels. The pitch of 16 passed
    // below is in bytes, 4 pixels of 32 bits.
    const RasterVertex t[3] = {{0, 0, 0xFF0000, 0xFF0000, 0, 0, 0, 0},
                               {4 << 16, 0, 0xFF0000, 0xFF0000, 0, 0, 0, 0},
                               {0, 4 << 16, 0xFF0000, 0xFF0000, 0, 0, 0, 0}};
    const RasterColor white{255, 255, 255, 255};
    uint32_t dest[16] = {};

    // With empty entries nothing is drawn.
    std::fill(std::begin(TriangleFillerTable), std::end(TriangleFillerTable), nullptr);
    DispatchTriangleFill(false, false, true, false, false, t, dest, 16, nullptr, &white, 0x8888);
    for (uint32_t p : dest)
        EXPECT_EQ(p, 0u);

    // Restores the global table before the next calls and for later tests.
    TriangleFillerTable = DefaultTriangleFillers;
    // Untextured without vertex colours draws nothing, whatever the colour.
    DispatchTriangleFill(false, false, false, true, false, t, dest, 16, nullptr, &white, 0x8888);
    for (uint32_t p : dest)
        EXPECT_EQ(p, 0u);
    DispatchTriangleFill(false, false, true, false, false, t, dest, 16, nullptr, &white, 0x8888);
    EXPECT_EQ(dest[0], 0xFFFF0000u);
}
