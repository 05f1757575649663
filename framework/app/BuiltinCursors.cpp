// The framework's own hand and drag cursors, drawn here as 32 x 32 pictures: '#' the
// black outline, '.' the white fill, ' ' transparent.
#include "app/BuiltinCursors.h"

#include <cstdint>
#include <initializer_list>

#include "platform/cursor.h"

namespace Lumo {

namespace {

// Both pictures and both bit planes use this size. It has to stay a multiple of 8, or the division
// below would drop the last columns of each mask row.
constexpr int kSize = 32;
constexpr int kStride = kSize / 8;  // bytes per mask row (32 bits, already 16-bit aligned)

// A pointing hand, index finger up; its tip is the hot spot.
constexpr const char* kHand[kSize] = {
    "                                ", "                                ", "                                ",
    "                                ", "          ###                   ", "         #...#                  ",
    "         #...#                  ", "         #...#                  ", "         #...#                  ",
    "         #...####               ", "         #...#...####           ", "         #...#...#...#          ",
    "         #...#...#...###        ", "         #...#...#...#..#       ", "      ####...#...#...#..#       ",
    "     #...#...#...#...#..#       ", "     #..................#       ", "      #.................#       ",
    "      #.................#       ", "       #................#       ", "       #................#       ",
    "        #...............#       ", "        #..............#        ", "         #.............#        ",
    "         #.............#        ", "          #...........#         ", "          #...........#         ",
    "          #############         ", "                                ", "                                ",
    "                                ", "                                ",
};

// An open hand, four fingers up; the hot spot lies in the middle finger.
constexpr const char* kDrag[kSize] = {
    "                                ", "                                ", "                                ",
    "                                ", "             ###                ", "            #...####            ",
    "         ####...#...#           ", "        #...#...#...#           ", "        #...#...#...###         ",
    "        #...#...#...#..#        ", "        #...#...#...#..#        ", "        #...#...#...#..#        ",
    "        #...#...#...#..#        ", "    ### #...#...#...#..#        ", "   #...##...#...#...#..#        ",
    "   #....#...#...#...#..#        ", "   #...................#        ", "    #..................#        ",
    "    #..................#        ", "     #.................#        ", "     #.................#        ",
    "      #................#        ", "      #...............#         ", "       #..............#         ",
    "       #..............#         ", "        #............#          ", "        #............#          ",
    "        ##############          ", "                                ", "                                ",
    "                                ", "                                ",
};

// Turns a picture into the two one-bit planes of a monochrome cursor, where each pixel's AND and
// XOR bits together choose black, white or transparent. The array reference fixes the number of
// rows at compile time but not their width, so every row string must hold at least 32 characters,
// or the loop reads past its end.
HCURSOR MakeCursor(const char* const (&picture)[kSize], int hotX, int hotY)
{
    // Both planes have to start zeroed, since the loop only sets bits and the outline relies on
    // finding 0 in each.
    uint8_t andPlane[kSize * kStride] = {};
    uint8_t xorPlane[kSize * kStride] = {};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // The leftmost pixel of each group of eight is the highest bit. For x = 15, y = 10 the
            // bit is 0x80 >> 7 = 0x01 and the byte is 10 * 4 + 15 / 8 = 41.
            uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            int at = y * kStride + x / 8;
            switch (picture[y][x]) {
            case '#':  // black: AND 0, XOR 0
                break;
            case '.':  // white: AND 0, XOR 1
                xorPlane[at] |= bit;
                break;
            // Any character other than the two above lands here, so a mistyped one leaves a hole
            // in the cursor.
            default:  // transparent: AND 1, XOR 0
                andPlane[at] |= bit;
                break;
            }
        }
    }
    return CreateCursor(nullptr, hotX, hotY, kSize, kSize, andPlane, xorPlane);
}

}  // namespace

// Overwrites both handles without destroying what they held, so earlier cursors must go through
// DestroyBuiltinCursors first.
void CreateBuiltinCursors(HCURSOR& hand, HCURSOR& drag)
{
    // Column and row count from 0 at the top left: row 4 is the first drawn row, and 11 is the
    // middle of its three outline pixels. Shifting a picture means changing its hot spot too.
    hand = MakeCursor(kHand, 11, 4);
    drag = MakeCursor(kDrag, 15, 10);
}

void DestroyBuiltinCursors(HCURSOR& hand, HCURSOR& drag)
{
    // Going through pointers lets the reset reach the caller's own variables. Null handles are
    // skipped, so a repeated call does nothing.
    for (HCURSOR* cursor : {&hand, &drag}) {
        if (*cursor)
            DestroyCursor(*cursor);
        *cursor = nullptr;
    }
}

}  // namespace Lumo
