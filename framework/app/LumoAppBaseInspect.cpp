// Inspection tools of the debug keys: numbered screenshots, the dump of every live image
// with its page of memory use, and the video statistics box.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "app/LumoAppBase.h"
#include "audio/DSoundManager.h"
#include "core/Paths.h"
#include "core/Strings.h"
#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/MemoryImage.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/time.h"
#include "resources/ImageLib.h"

namespace Lumo {

namespace {

// The texture formats in the order the statistics and the dump name them.
struct TextureKind {
    // Compared with the format code of an image's texture record; a code must match exactly to get
    // a name.
    uint32_t code;
    const char* name;
};
// VideoStatsText indexes its counts and byte sums by position in this table, with arrays and loops
// of four, so a new kind means changing those as well.
constexpr TextureKind kTextureKinds[] = {{1, "A8R8G8B8"}, {2, "A4R4G4B4"}, {4, "R5G6B5"}, {8, "Palette8"}};

// What one image holds, in bytes; 0 for what it does not hold.
struct ImageMemory {
    int64_t bits = 0;
    int64_t palette = 0;
    int64_t surface = 0;
    int64_t texture = 0;
    // One of the codes in kTextureKinds, or 0 when the image has no texture.
    uint32_t textureFormat = 0;
    bool hasTexture = false;
    int64_t nativeAlpha = 0;
    int64_t alphaRuns = 0;
    int64_t additiveRuns = 0;
    bool isVolatile = false;
    bool forced = false;
    bool hasAlpha = false;
    bool hasTrans = false;

    // Adds the seven sizes; the flags and the format code play no part. ImageListPage sorts its
    // rows by this value.
    int64_t Total() const { return bits + palette + surface + texture + nativeAlpha + alphaRuns + additiveRuns; }
};

// The texture record of an image (byte size and format code): the texture grid the 3D
// road keeps for it. Without the 3D road no image has one.
bool TextureRecordOf(const MemoryImage* image, int64_t& bytes, uint32_t& format)
{
    // The cast is unchecked, so hardwareData must be null or point at a TextureGrid. Both outputs
    // are set to 0 when it is null, and the return value tells a missing record from one of zero
    // bytes.
    const auto* grid = static_cast<const TextureGrid*>(image->hardwareData);
    bytes = grid ? grid->textureMemory : 0;
    format = grid ? grid->format : 0;
    return grid != nullptr;
}

// Works out sizes from the image's dimensions and from which buffers exist; only the texture size
// is read from a record. An image of 100 x 50 has p = 5000, so its 32-bit pixels count as 20000
// bytes.
ImageMemory MeasureImage(MemoryImage* image)
{
    ImageMemory m;
    // Negative dimensions count as 0. The 64-bit start keeps the product from overflowing: 50000 x
    // 50000 would not fit in 32 bits.
    const int64_t p = int64_t{std::max(image->GetWidth(), 0)} * std::max(image->GetHeight(), 0);
    if (image->bits)
        m.bits = 4 * p;
    auto* surfaceImage = dynamic_cast<DDImage*>(image);
    if (surfaceImage && surfaceImage->surface)
        m.surface = 4 * p;
    // One byte for each pixel plus a fixed 1024, which makes 6024 for the 100 x 50 image.
    if (image->colorIndices)
        m.palette = p + 1024;
    // For an image with colour indices the display copy counts as a fixed 1024 bytes, for the
    // others as four bytes a pixel.
    if (image->displayCopy)
        m.nativeAlpha = image->colorIndices ? 1024 : 4 * p;
    // Both run tables are counted as one byte a pixel, whatever length their runs really have.
    if (image->alphaRunTable)
        m.alphaRuns = p;
    if (image->additiveRunTable)
        m.additiveRuns = p;
    m.hasTexture = TextureRecordOf(image, m.texture, m.textureFormat);
    // A surface asked for in video memory is the one the system may take away.
    m.isVolatile = surfaceImage && surfaceImage->wantVideoMemory;
    m.forced = image->transparencyForced;
    m.hasAlpha = image->hasPartialAlpha;
    m.hasTrans = image->hasTransparent;
    return m;
}

// GroupDigits is given 32 bits, so larger values are held at 2147483647. A plain cast could turn a
// large sum into a negative number.
std::string Group(int64_t value) { return GroupDigits(static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX))); }

// An absent value still gives a cell, filled with a blank, so that the columns of all rows stay in
// line. The caller's content is built in either case and goes in without HTML escaping.
std::string Cell(bool present, const std::string& content)
{
    return "<TD>" + (present ? content : std::string("&nbsp;")) + "</TD>";
}

// A code outside the table, 0 included, gives an empty name.
const char* TextureName(uint32_t code)
{
    for (const TextureKind& kind : kTextureKinds)
        if (kind.code == code)
            return kind.name;
    return "";
}

// The picture of an image at 64 x 64: each pixel the source pixel under its centre.
void MakeThumbnail(const uint32_t* pixels, int width, int height, ImageLib::Image& thumb)
{
    thumb.mWidth = 64;
    thumb.mHeight = 64;
    thumb.mPixels.reset(new uint32_t[64 * 64]);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // For a width of 100, column 0 reads source column 50 / 64 = 0 and column 63 reads
            // 6350 / 64 = 99. The result stays below the width, so any source of at least 1 x 1
            // can be read, smaller than the thumbnail or larger.
            const int sx = static_cast<int>((x + 0.5) * width) / 64;
            const int sy = static_cast<int>((y + 0.5) * height) / 64;
            thumb.mPixels[y * 64 + x] = pixels[static_cast<size_t>(sy) * width + sx];
        }
}

// Saves pixels the caller owns as a PNG without handing them over.
bool SaveBorrowedPng(const std::string& path, uint32_t* pixels, int width, int height)
{
    ImageLib::Image image;
    image.mWidth = width;
    image.mHeight = height;
    // The image's owning pointer would free the caller's pixels at the end of the scope. They are
    // released again below, and no return may come between the two.
    image.mPixels.reset(pixels);
    const bool saved = ImageLib::SavePng(path, &image);
    (void)image.mPixels.release();
    return saved;
}

}  // namespace

// Gives one more than the highest number in use, so gaps are not filled: with image1.png and
// image7.png the next is 8. The folder must end in a separator, because the pattern is added
// directly to it.
int32_t LumoAppBase::NextScreenshotNumber(const std::string& folder)
{
    int32_t highest = 0;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((folder + "*.png").c_str(), &found);
    // No match, or a folder that does not exist, starts the numbering at 1.
    if (search == INVALID_HANDLE_VALUE)
        return 1;
    do {
        // Only "image", decimal digits and ".png" count.
        const std::string name = found.cFileName;
        // "image" and ".png" take nine characters, so "image12.png" with its eleven has two
        // digits. Names under ten characters give 0 and are passed over before the comparisons
        // could reach outside them.
        const size_t digits = name.size() >= 10 ? name.size() - 9 : 0;
        if (digits == 0 || name.compare(0, 5, "image") != 0 || name.compare(name.size() - 4, 4, ".png") != 0)
            continue;
        const std::string number = name.substr(5, digits);
        // Nine digits at most keep the number within 32 bits, and the largest, 999999999, still
        // leaves room for the one added at the end.
        if (number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
            continue;
        highest = std::max(highest, static_cast<int32_t>(std::atoi(number.c_str())));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return highest + 1;
}

void LumoAppBase::SaveScreenshot()
{
    if (!display || !display->drawSurface)
        return;
    std::string folder = GetDataFolder() + "_screenshots";
    MakeDirectoryPath(folder);
    // The separator is added after the folder is made, since NextScreenshotNumber and the file
    // name both build on a path that ends in it.
    folder += "/";
    const std::string path = folder + FormatString("image%d.png", NextScreenshotNumber(folder));

    // The screen's surface, borrowed for the moment by an image that reads it out.
    DDImage shot(display.get());
    shot.AdoptSurface(display->drawSurface);
    uint32_t* pixels = shot.GetPixels();
    if (pixels) {
        SaveBorrowedPng(path, pixels, shot.GetWidth(), shot.GetHeight());
        ResetUpdateTimer();  // the time spent saving is not game time
    }
    // The display goes on using its surface, so it is taken out of the borrowing image before that
    // image is destroyed. The pixels have been written by then.
    shot.AdoptSurface(nullptr);
}

// Builds the whole page as text and writes no file. When order is given it receives the images in
// row order, which lets DumpImageList number its files to match the links.
std::string LumoAppBase::ImageListPage(const std::string& localTime, std::vector<MemoryImage*>* order)
{
    std::vector<std::pair<MemoryImage*, ImageMemory>> images;
    {
        // The lock covers the walk through liveImages and the measuring; sorting and formatting
        // work on the measured copies.
        std::lock_guard<std::recursive_mutex> lock(imageLock);
        for (MemoryImage* image : liveImages)
            images.emplace_back(image, MeasureImage(image));
    }
    // Largest images come first. The stable sort leaves images of equal size in the order of
    // liveImages.
    std::stable_sort(images.begin(), images.end(),
                     [](const auto& a, const auto& b) { return a.second.Total() > b.second.Total(); });

    // Only the sizes of this record are summed, for the last row of the table; its flags stay
    // unset.
    ImageMemory sum;
    int64_t total = 0;
    for (const auto& [image, m] : images) {
        total += m.Total();
        sum.bits += m.bits;
        sum.palette += m.palette;
        sum.surface += m.surface;
        sum.texture += m.texture;
        sum.nativeAlpha += m.nativeAlpha;
        sum.alphaRuns += m.alphaRuns;
        sum.additiveRuns += m.additiveRuns;
    }

    std::string page = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>" + localTime + "</B></FONT><BR>\n";
    page += "Total Image Allocation: " + Group(total) + " bytes<BR>\n";
    page += "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>\n";
    int n = 0;
    for (const auto& [image, m] : images) {
        // DumpImageList writes its files with these same two name patterns, so a change here must
        // be made there too, or the links lead nowhere.
        const std::string img = FormatString("img%04d.png", n);
        const std::string thumb = FormatString("thumb%04d.jpg", n);
        page += "<TR>\n";
        page += "<TD><A HREF=" + img + "><IMG SRC=" + thumb + " WIDTH=64 HEIGHT=64></A></TD>\n";
        page += "<TD ALIGN=RIGHT>" +
                FormatString("%d x %d<BR>%s bytes", image->GetWidth(), image->GetHeight(), Group(m.Total()).c_str()) +
                "</TD>\n";
        page += Cell(m.bits > 0, "mBits<BR>" + Group(m.bits)) + "\n";
        page += Cell(m.palette > 0, "Palletized<BR>" + Group(m.palette)) + "\n";
        page += Cell(m.surface > 0, "DDSurface<BR>" + Group(m.surface)) + "\n";
        // This cell depends on the record and not on its size, so a texture of zero bytes is still
        // shown with its format.
        page +=
            Cell(m.hasTexture, std::string("Texture<BR>") + TextureName(m.textureFormat) + "<BR>" + Group(m.texture)) +
            "\n";
        page += Cell(m.isVolatile, "Volatile") + "\n";
        page += Cell(m.forced, "Forced") + "\n";
        page += Cell(m.hasAlpha, "HasAlpha") + "\n";
        page += Cell(m.hasTrans, "HasTrans") + "\n";
        page += Cell(m.nativeAlpha > 0, "NativeAlpha<BR>" + Group(m.nativeAlpha)) + "\n";
        page += Cell(m.alphaRuns > 0, "RLAlpha<BR>" + Group(m.alphaRuns)) + "\n";
        page += Cell(m.additiveRuns > 0, "RLAdditive<BR>" + Group(m.additiveRuns)) + "\n";
        page += "<TD>" + (image->path.empty() ? std::string("&nbsp;") : image->path) + "</TD>\n";
        page += "</TR>\n";
        if (order)
            order->push_back(image);
        ++n;
    }
    // This row has fourteen cells like those above: the label under the thumbnail, the grand total
    // under the size, four sums, four blanks under the flags, three sums and a blank under the
    // path. A new column needs a cell here as well.
    page += "<TD>Totals</TD>\n";
    for (int64_t value : {total, sum.bits, sum.palette, sum.surface, sum.texture})
        page += "<TD>" + Group(value) + "</TD>\n";
    for (int i = 0; i < 4; ++i)
        page += "<TD>&nbsp;</TD>\n";
    for (int64_t value : {sum.nativeAlpha, sum.alphaRuns, sum.additiveRuns})
        page += "<TD>" + Group(value) + "</TD>\n";
    page += "<TD>&nbsp;</TD>\n";
    page += "</TABLE></CENTER></BODY></HTML>\n";
    return page;
}

void LumoAppBase::DumpImageList()
{
    const std::string folder = GetDataFolder() + "_dump";
    // A link named "_dump" goes by itself; what it points at is never touched.
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // RemoveDirectoryA takes away a link to a folder; a link to a file needs DeleteFileA.
        if (!RemoveDirectoryA(folder.c_str()))
            DeleteFileA(folder.c_str());
    } else {
        // The whole former dump goes, so files of a longer earlier list cannot be left beside the
        // new page.
        DeleteDirectoryTree(folder);
    }
    // The folder's removal may still be pending: the creation is tried again for a while.
    bool made = false;
    // Up to 21 attempts with 20 pauses of 100 ms between them, so the dump is given up after about
    // two seconds.
    for (int attempt = 0; attempt <= 20 && !made; ++attempt) {
        if (attempt > 0)
            Sleep(100);
        made = CreateDirectoryA(folder.c_str(), nullptr) != 0;
    }
    if (!made)
        return;

    // The stamp stays empty if the local time cannot be had; the page is written all the same.
    char stamp[64] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y\n", &local);
    // The position in this list is the number in the file names, so images skipped below still use
    // up their number.
    std::vector<MemoryImage*> order;
    const std::string page = ImageListPage(stamp, &order);
    if (FILE* file = PlatformOpenFile((folder + "\\imagelist.html").c_str(), "w")) {
        std::fwrite(page.data(), 1, page.size(), file);
        std::fclose(file);
    }

    for (size_t n = 0; n < order.size(); ++n) {
        MemoryImage* image = order[n];
        const int width = image->GetWidth();
        const int height = image->GetHeight();
        if (width <= 0 || height <= 0)
            continue;  // listed, without files
        // A copy gives the pixels: asking the image itself would turn a palette image
        // into 32-bit pixels for good and change what the next dump lists.
        MemoryImage copy(*image);
        if (!copy.bits && !copy.InPaletteForm() && !copy.displayCopy)
            continue;  // nothing could be read: listed, without files
        ImageLib::Image thumb;
        // The thumbnail and the full picture are both read from the copy, which is freed at the
        // end of each round.
        MakeThumbnail(copy.GetPixels(), width, height, thumb);
        ImageLib::SaveJpeg(folder + "\\" + FormatString("thumb%04d.jpg", static_cast<int>(n)), &thumb);
        SaveBorrowedPng(folder + "\\" + FormatString("img%04d.png", static_cast<int>(n)), copy.GetPixels(), width,
                        height);
    }
}

std::string LumoAppBase::VideoStatsText()
{
    DWORD totalMemory = 0;
    DWORD freeMemory = 0;
    if (display && display->directDraw7) {
        DDSCAPS2 caps{};
        caps.dwCaps = DDSCAPS_VIDEOMEMORY;
        // A failed query may have left something in the outputs, so they are set back to 0 and the
        // text shows 0/0 KB.
        if (FAILED(display->directDraw7->GetAvailableVidMem(&caps, &totalMemory, &freeMemory))) {
            totalMemory = 0;
            freeMemory = 0;
        }
    }
    int64_t textureSum = 0;
    int32_t counts[4] = {};
    int64_t bytes[4] = {};
    size_t imageCount = 0;
    {
        // Every live image counts towards the number of images, but only those with a texture
        // record go on. A format missing from the table adds to the texture sum and to none of the
        // lines below it.
        std::lock_guard<std::recursive_mutex> lock(imageLock);
        imageCount = liveImages.size();
        for (MemoryImage* image : liveImages) {
            int64_t size = 0;
            uint32_t format = 0;
            if (!TextureRecordOf(image, size, format))
                continue;
            textureSum += size;
            for (int k = 0; k < 4; ++k)
                if (kTextureKinds[k].code == format) {
                    ++counts[k];
                    bytes[k] += size;
                }
        }
    }
    const char* availability = Recommends3D() ? "Recommended" : Supports3D() ? "Supported" : "Unsupported";
    std::string text =
        FormatString("3D-Mode is %s (3D is %s on this system)\r\n\r\n", Uses3D() ? "On" : "Off", availability);
    text += FormatString("Num Images: %d\r\n", static_cast<int>(imageCount));
    text += FormatString("Num Sounds: %d\r\n", soundManager ? soundManager->CountLoadedSounds() : 0);
    // Used memory is the total less the free part. The 64-bit subtraction keeps it from wrapping
    // if free exceeds total. With 67108864 bytes in all and 16777216 free, the figures are 49152
    // of 65536 KB.
    text += FormatString("Video Memory: %s/%s KB\r\n", Group((int64_t{totalMemory} - freeMemory) / 1024).c_str(),
                         Group(totalMemory / 1024).c_str());
    text += FormatString("Texture Memory: %s KB\r\n", Group(textureSum / 1024).c_str());
    for (int k = 0; k < 4; ++k)
        text += FormatString("%s: %d - %s KB\r\n", kTextureKinds[k].name, counts[k], Group(bytes[k] / 1024).c_str());
    return text;
}

void LumoAppBase::ShowVideoStats()
{
    ShowMessageBox(VideoStatsText(), "Video Stats", MB_OK);
    // Read after ShowMessageBox returns, so the mark falls after the time the box stood open.
    scheduler.lastResetTime = timeGetTime();
}

}  // namespace Lumo
