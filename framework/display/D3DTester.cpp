// The 3D capability test and its cache.
#include "display/D3DTester.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "core/Strings.h"
#include "display/D3DInterface.h"
#include "display/DirectXErrorName.h"
#include "display/DisplayHost.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/modules.h"

namespace Lumo {

// Shared by all test images. Prepare sets it before it makes the test textures, and DrawTile picks
// the upload from it, so it must agree with the format of the texture being drawn.
bool D3DTestImage::useA8R8G8B8 = true;

namespace {

template <typename T>
void ReleaseField(T*& field)
{
    if (field) {
        field->Release();
        field = nullptr;
    }
}

DDPIXELFORMAT TestTextureFormat(bool a8r8g8b8)
{
    DDPIXELFORMAT f{};
    f.dwSize = sizeof(DDPIXELFORMAT);
    f.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
    if (a8r8g8b8) {
        f.dwRGBBitCount = 32;
        f.dwRGBAlphaBitMask = 0xFF000000;
        f.dwRBitMask = 0xFF0000;
        f.dwGBitMask = 0xFF00;
        f.dwBBitMask = 0xFF;
    } else {
        f.dwRGBBitCount = 16;
        f.dwRGBAlphaBitMask = 0xF000;
        f.dwRBitMask = 0x0F00;
        f.dwGBitMask = 0x00F0;
        f.dwBBitMask = 0x000F;
    }
    return f;
}

// The year of a file's last write, 0 when it cannot be read.
int32_t FileYear(const std::string& path)
{
    WIN32_FIND_DATAA data{};
    HANDLE search = FindFirstFileA(path.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);
    // The file time counts 100-nanosecond ticks from 1601. Dividing by 10000000 gives seconds, and
    // 11644473600 is the number of seconds from 1601 to 1970, so the difference is on the time_t
    // scale.
    const uint64_t ticks = uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 | data.ftLastWriteTime.dwLowDateTime;
    const int64_t seconds = static_cast<int64_t>(ticks / 10000000u) - 11644473600LL;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!gmtime_r(&t, &parts))
        return 0;
    return parts.tm_year + 1900;
}

// Moves the highest bit of the channel mask to bit top. For 16-bit red, mask 0xF800 has its top
// bit at 15, so the shift to 23 is 8 and 0xF800 becomes 0xF80000. A negative shift moves right;
// the caller masks the result, which removes copies of the sign bit.
uint32_t ConvertChannel(uint32_t v, uint32_t mask, int top)
{
    const int shift = top - HighestSetBit(mask);
    const uint32_t masked = v & mask;
    return shift >= 0 ? masked << shift : static_cast<uint32_t>(static_cast<int32_t>(masked) >> -shift);
}

// Reads the locked surface by its own masks. The loops follow the size of the image, which must
// not be larger than the surface; Prepare sizes the capture from the surface it made.
void ConvertLocked(D3DTestImage& image, const DDSURFACEDESC2& desc, int bytes)
{
    const auto* base = static_cast<const uint8_t*>(desc.lpSurface);
    const DDPIXELFORMAT& f = desc.ddpfPixelFormat;
    if (!base || !image.pixels)
        return;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = base + static_cast<std::ptrdiff_t>(y) * desc.lPitch;
        for (int x = 0; x < image.width; ++x) {
            uint32_t v = 0;
            std::memcpy(&v, row + x * bytes, static_cast<size_t>(bytes));
            image.pixels[y * image.width + x] = 0xFF000000u | (ConvertChannel(v, f.dwRBitMask, 23) & 0xFF0000) |
                                                (ConvertChannel(v, f.dwGBitMask, 15) & 0xFF00) |
                                                (ConvertChannel(v, f.dwBBitMask, 7) & 0xFF);
        }
    }
}

}  // namespace

// ---- Helpers ----

int ColorDistanceSq(uint32_t a, uint32_t b)
{
    // Alpha is left out. The checks accept a distance up to 768, which is 16 levels off in all
    // three channels at once. White read back from a 16-bit target as 0xF8FCF8 is 107 away and
    // passes.
    const int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
    const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
    const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

int HighestSetBit(uint32_t v)
{
    for (int n = 31; n >= 1; --n)
        if (v & (1u << n))
            return n;
    return 0;
}

void ConvertLockedSurface32(D3DTestImage& image, const DDSURFACEDESC2& desc) { ConvertLocked(image, desc, 4); }
void ConvertLockedSurface16(D3DTestImage& image, const DDSURFACEDESC2& desc) { ConvertLocked(image, desc, 2); }

// Each line of the file is a fragment to look for inside the description, and one hit is enough.
// Lines beyond 4000 characters arrive in parts that are tried separately. The caller closes the
// file.
bool FileHasMatchingLine(FILE* file, const std::string& description)
{
    if (!file)
        return false;
    std::vector<char> line(4001);
    while (std::fgets(line.data(), static_cast<int>(line.size()), file)) {
        const std::string entry = Trim(line.data());
        if (!entry.empty() && FindIgnoringCase(description, entry) >= 0)
            return true;
    }
    return false;
}

// ---- D3DTestImage ----

D3DTestImage::D3DTestImage(bool square64)
{
    if (square64)
        Resize(64, 64);
}

D3DTestImage::~D3DTestImage() { delete[] pixels; }

// The fields are cleared before the new array is asked for, so a size of zero or less, or a failed
// allocation, leaves an empty image and no dangling pointer. New pixels start at 0.
void D3DTestImage::Resize(int w, int h)
{
    delete[] pixels;
    pixels = nullptr;
    width = height = 0;
    if (w <= 0 || h <= 0)
        return;
    pixels = new uint32_t[static_cast<size_t>(w) * static_cast<size_t>(h)]();
    width = w;
    height = h;
}

// The first argument is a position in the pixel array, not a column. A run past the right edge
// goes on in the next row: with width 64, first 60 and perRow 8, the last four pixels land in row
// 1.
void D3DTestImage::FillRect(int first, int rows, int perRow, uint32_t color)
{
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < perRow; ++i) {
            const int index = first + r * width + i;
            if (index >= 0 && index < width * height)
                pixels[index] = color;
        }
}

void D3DTestImage::FillStripes()
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = (x & 1) ? 0xFFFFFFFFu : 0xFF000000u;
}

// Copies one tile without conversion, so the texture must be A8R8G8B8. In a 100-wide image the
// tile at 64 has 36 columns.
void D3DTestImage::UploadTile32(IDirectDrawSurface7* texture, int tileX, int tileY)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = kDDSurfaceDesc2Size;
    D3DTester::ThrowOnDXFailure("Lock Texture", texture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr));
    auto* base = static_cast<uint8_t*>(desc.lpSurface);
    const int w = std::min(64, width - tileX), h = std::min(64, height - tileY);
    // The same texture serves one tile after another, so a short tile clears it first; otherwise
    // the rest would still show the previous tile.
    if (w < 64 || h < 64)
        std::memset(base, 0, static_cast<size_t>(desc.lPitch) * desc.dwHeight);
    for (int y = 0; y < h; ++y)
        std::memcpy(base + static_cast<std::ptrdiff_t>(y) * desc.lPitch, pixels + (tileY + y) * width + tileX,
                    static_cast<size_t>(w) * 4);
    D3DTester::ThrowOnDXFailure("Texture Unlock", texture->Unlock(nullptr));
}

void D3DTestImage::UploadTile4444(IDirectDrawSurface7* texture, int tileX, int tileY)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = kDDSurfaceDesc2Size;
    D3DTester::ThrowOnDXFailure("Lock Texture", texture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr));
    auto* base = static_cast<uint8_t*>(desc.lpSurface);
    const int w = std::min(64, width - tileX), h = std::min(64, height - tileY);
    if (w < 64 || h < 64)
        std::memset(base, 0, static_cast<size_t>(desc.lPitch) * desc.dwHeight);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixels[(tileY + y) * width + tileX + x];
            // Keeps the top four bits of each channel: 0x80FF0000 becomes 0x8F00.
            const auto t =
                static_cast<uint16_t>((p >> 16 & 0xF000) | (p >> 12 & 0x0F00) | (p >> 8 & 0x00F0) | (p >> 4 & 0x000F));
            std::memcpy(base + static_cast<std::ptrdiff_t>(y) * desc.lPitch + x * 2, &t, 2);
        }
    D3DTester::ThrowOnDXFailure("Texture Unlock", texture->Unlock(nullptr));
}

void D3DTestImage::DrawTile(int tileX, int tileY, IDirectDrawSurface7* texture, IDirect3DDevice7* device, int screenX,
                            int screenY, uint32_t diffuse)
{
    if (useA8R8G8B8)
        UploadTile32(texture, tileX, tileY);
    else
        UploadTile4444(texture, tileX, tileY);
    const float x = static_cast<float>(screenX), y = static_cast<float>(screenY);
    // Direct3D 7 puts pixel centres at whole coordinates. Moving the quad back by half a pixel
    // lines each texel centre up with a pixel centre, so the stripes are drawn one to one and
    // filtering does not mix neighbours.
    D3DTLVERTEX v[4] = {{x - 0.5f, y - 0.5f, 0, 1, diffuse, 0, 0, 0},
                        {x - 0.5f, y + 63.5f, 0, 1, diffuse, 0, 0, 1},
                        {x + 63.5f, y - 0.5f, 0, 1, diffuse, 0, 1, 0},
                        {x + 63.5f, y + 63.5f, 0, 1, diffuse, 0, 1, 1}};
    D3DTester::ThrowOnDXFailure("SetTexture theTexture", device->SetTexture(0, texture));
    D3DTester::ThrowOnDXFailure("DrawPrimitive",
                                device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, D3DDP_WAIT));
    // Unbinds the texture because the next tile locks the same surface.
    D3DTester::ThrowOnDXFailure("SetTexture NULL", device->SetTexture(0, nullptr));
}

void D3DTestImage::Draw(IDirectDrawSurface7* texture, IDirect3DDevice7* device, int x, int y, uint32_t diffuse)
{
    for (int ty = 0; ty < height; ty += 64)
        for (int tx = 0; tx < width; tx += 64)
            DrawTile(tx, ty, texture, device, x + tx, y + ty, diffuse);
}

// Counts how many of the 100 pixels in the top left corner are too far from the expected colour.
// The uniform flag is stricter and requires exact equality with the first pixel. A capture that is
// too small counts as entirely wrong.
int D3DTestImage::CheckUniform(uint32_t expected, bool& uniform) const
{
    int bad = 0;
    uniform = true;
    if (!pixels || width < 10 || height < 10) {
        uniform = false;
        return 100;
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const uint32_t p = pixels[y * width + x];
            if (ColorDistanceSq(p, expected) > 768)
                ++bad;
            if (p != pixels[0])
                uniform = false;
        }
    return bad;
}

// The area is 62 by 62 because CheckClipping draws a 64-pixel tile at -2, which covers pixels 0 to
// 61. Screen column x shows texel column x + 2, and the even offset keeps black on even columns.
int D3DTestImage::CountStripeErrors() const
{
    int errors = 0;
    if (!pixels || width < 62 || height < 62)
        return 62 * 62;
    for (int y = 0; y < 62; ++y)
        for (int x = 0; x < 62; ++x)
            if (ColorDistanceSq(pixels[y * width + x], (x & 1) ? 0xFFFFFFu : 0u) > 768)
                ++errors;
    return errors;
}

// ---- D3DTester ----

D3DTester::D3DTester(DisplayHost* owner) : host(owner) {}

D3DTester::~D3DTester() { Cleanup(); }

// Both limits are in megabytes and are part of the cache check, so new values make an older stored
// result invalid. Set them before RunTest.
void D3DTester::SetVideoMemoryLimits(uint32_t minimumMB, uint32_t recommendedMB)
{
    minVideoMemory = minimumMB;
    recommendedVideoMemory = recommendedMB;
}

// Returns false so a check can record its reason and fail in one statement. RecordWarning returns
// true, so the check still passes. Each call replaces the earlier text.
bool D3DTester::RecordFailure(const std::string& text)
{
    failureReason = text;
    return false;
}

bool D3DTester::RecordWarning(const std::string& text)
{
    warning = text;
    return true;
}

// A negative HRESULT is a failure; nonzero success codes pass. Prepare, CheckBlend and
// CheckClipping catch the exception and turn its text into the failure reason.
void D3DTester::ThrowOnDXFailure(const std::string& operation, HRESULT result)
{
    if (result < 0)
        throw TestException("DXError - " + operation + ": " + DirectXErrorName(result));
}

// Runs the test or reuses a stored pass, then saves the outcome. While a demo plays the test is
// skipped, but the results go through the host's sync calls in either case. The outcome is left in
// failureReason, which is empty after a pass.
void D3DTester::RunTest(IDirectDraw7* given, HWND window)
{
    if (!(host && host->PlayingDemo())) {
        resultsChanged = false;
        const bool run = Prepare(window, given);
        if (run)
            RunBlendTests();
        // Prepare stopped before testing: the stored result was a pass, or a step before the cache
        // failed. Whether a FailureReason value exists must be asked before WriteCache creates
        // one.
        if (!run && !resultsChanged) {
            DWORD size = 0;
            firstRun = !cacheKey ||
                       RegQueryValueExA(cacheKey, "FailureReason", nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS;
            resultsChanged = true;
        }
        if (resultsChanged)
            WriteCache();
        Cleanup();
    }
    if (host) {
        host->DemoSyncText(failureReason);
        host->DemoSyncText(warning);
        host->DemoSyncFlag(firstRun);
    }
}

// Identifies the card and creates the objects for the blend tests. True means the tests can run;
// false means a recorded failure or a stored pass that makes them unnecessary.
bool D3DTester::Prepare(HWND window, IDirectDraw7* given)
{
    try {
        Cleanup();
        driverYear = 0;
        if (host && !host->RegistryKeyPath().empty()) {
            std::string path = host->RegistryKeyPath();
            while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
                path.pop_back();
            path += "\\Test3D";
            if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, &cacheKey, nullptr) != ERROR_SUCCESS)
                cacheKey = nullptr;
        }

        if (given) {
            // Cleanup releases directDraw in either case, so an interface lent by the caller needs
            // a reference of its own.
            given->AddRef();
            directDraw = given;
        } else {
            HMODULE module = LoadLibraryA("ddraw.dll");
            auto create = module
                              ? reinterpret_cast<DirectDrawCreateExProc>(GetProcAddress(module, "DirectDrawCreateEx"))
                              : nullptr;
            if (!create) {
                if (module)
                    FreeLibrary(module);
                return RecordFailure("No DirectDrawCreateEx");
            }
            void* object = nullptr;
            const HRESULT hr = create(nullptr, &object, IID_IDirectDraw7, nullptr);
            FreeLibrary(module);
            ThrowOnDXFailure("DirectDrawCreateEx", hr);
            directDraw = static_cast<IDirectDraw7*>(object);
        }

        // Identity: there is no Direct3D 8 here; the device identifier serves.
        DDDEVICEIDENTIFIER2 identifier{};
        ThrowOnDXFailure("GetDeviceIdentifier", directDraw->GetDeviceIdentifier(&identifier, 0));
        driverName = identifier.szDriver;
        cardDescription = identifier.szDescription;
        displayGuid = identifier.guidDeviceIdentifier;

        HDC desktop = GetDC(nullptr);
        // The desktop's own memory is added to what the driver reports. A 1024 by 768 desktop at
        // 32 bits takes 3 MB; with 29 MB reported, mb is 32.
        const uint32_t screenBytes = static_cast<uint32_t>(GetDeviceCaps(desktop, BITSPIXEL) / 8) *
                                     static_cast<uint32_t>(GetDeviceCaps(desktop, VERTRES)) *
                                     static_cast<uint32_t>(GetDeviceCaps(desktop, HORZRES));
        ReleaseDC(nullptr, desktop);
        DDSCAPS2 caps{};
        caps.dwCaps = DDSCAPS_VIDEOMEMORY;
        DWORD total = 0;
        const HRESULT memory = directDraw->GetAvailableVidMem(&caps, &total, nullptr);
        const uint32_t mb = (screenBytes + total) >> 20;
        if (mb < minVideoMemory)
            return RecordFailure("Not enough video memory.");
        if (FAILED(memory))
            RecordWarning("GetAvailableVidMem failed: " + DirectXErrorName(memory));
        else if (mb < recommendedVideoMemory)
            RecordWarning("Low video memory.");

        // The card's identity is read earlier because the cache is compared with it. A stored pass
        // ends the preparation here.
        if (ReadCache())
            return false;
        // Set before the remaining steps, so a failure in them is written to the cache too.
        resultsChanged = true;
        failureReason.clear();
        warning.clear();

        // IsCardSupported reads driverYear, so the year must be known first. A card it does not
        // accept causes a warning and is still tested.
        driverYear = FileYear(driverName);
        if (!IsCardSupported(cardDescription))
            RecordWarning("Unsupported video card: " + cardDescription);

        void* object = nullptr;
        ThrowOnDXFailure("QueryInterface IID_IDirect3D7", directDraw->QueryInterface(IID_IDirect3D7, &object));
        direct3D = static_cast<IDirect3D7*>(object);
        ThrowOnDXFailure("SetCooperativeLevel", directDraw->SetCooperativeLevel(window, DDSCL_NORMAL));
        DDSURFACEDESC2 desc{};
        desc.dwSize = kDDSurfaceDesc2Size;
        desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        // The tests draw to an off-screen surface. Its 100 by 100 pixels leave room for one
        // 64-pixel tile and the areas the checks read.
        desc.ddsCaps.dwCaps = DDSCAPS_3DDEVICE | DDSCAPS_OFFSCREENPLAIN;
        desc.dwWidth = desc.dwHeight = 100;
        ThrowOnDXFailure("CreateSurface (Primary)", directDraw->CreateSurface(&desc, &renderTarget, nullptr));
        DDSURFACEDESC2 made{};
        made.dwSize = kDDSurfaceDesc2Size;
        renderTarget->GetSurfaceDesc(&made);
        capture.Resize(static_cast<int>(made.dwWidth), static_cast<int>(made.dwHeight));
        ThrowOnDXFailure("CreateDevice", direct3D->CreateDevice(IID_IDirect3DHALDevice, renderTarget, &device));

        TexturePixelFormat formats = 0;
        ThrowOnDXFailure("EnumTextureFormats", device->EnumTextureFormats(&D3DInterface::OnTextureFormat, &formats));
        if (!(formats & kTextureA8R8G8B8)) {
            RecordWarning("A8R8G8B8 texture format not supported.");
            if (!(formats & kTextureA4R4G4B4))
                return RecordFailure("A4R4G4B4 and A8R8G8B8 texture formats not supported.");
        }
        D3DTestImage::useA8R8G8B8 = (formats & kTextureA8R8G8B8) != 0;

        DDSURFACEDESC2 texture{};
        texture.dwSize = kDDSurfaceDesc2Size;
        texture.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
        texture.dwWidth = texture.dwHeight = 64;
        texture.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        texture.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
        texture.ddpfPixelFormat = TestTextureFormat(D3DTestImage::useA8R8G8B8);
        ThrowOnDXFailure("CreateSurface (TextureSurface1)",
                         directDraw->CreateSurface(&texture, &testTexture1, nullptr));
        ThrowOnDXFailure("CreateSurface (TextureSurfacd2)",
                         directDraw->CreateSurface(&texture, &testTexture2, nullptr));
        return true;
    } catch (const TestException& e) {
        return RecordFailure(e.message);
    }
}

// Returns true only for a stored pass made with the same version, memory limits and display. A
// stored failure returns false and is tested again, but firstRun is then already false.
bool D3DTester::ReadCache()
{
    firstRun = true;
    if (!cacheKey)
        return false;
    auto readDword = [&](const char* name, DWORD& out) {
        DWORD size = 4, type = 0;
        BYTE bytes[4] = {};
        if (RegQueryValueExA(cacheKey, name, nullptr, &type, bytes, &size) != ERROR_SUCCESS || size != 4)
            return false;
        out = DWORD{bytes[0]} | DWORD{bytes[1]} << 8 | DWORD{bytes[2]} << 16 | DWORD{bytes[3]} << 24;
        return true;
    };
    auto readText = [&](const char* name, std::string& out) {
        std::vector<BYTE> buffer(4096);
        DWORD size = static_cast<DWORD>(buffer.size()), type = 0;
        if (RegQueryValueExA(cacheKey, name, nullptr, &type, buffer.data(), &size) != ERROR_SUCCESS)
            return false;
        out.assign(reinterpret_cast<const char*>(buffer.data()),
                   strnlen(reinterpret_cast<const char*>(buffer.data()), size));
        return true;
    };
    DWORD v = 0;
    if (!readDword("Version", v) || v != 2)
        return false;
    if (!readDword("MinVidMemory", v) || v != minVideoMemory)
        return false;
    if (!readDword("RecVidMemory", v) || v != recommendedVideoMemory)
        return false;
    BYTE guid[16] = {};
    DWORD size = sizeof(guid), type = 0;
    if (RegQueryValueExA(cacheKey, "DisplayGUID", nullptr, &type, guid, &size) != ERROR_SUCCESS || size != 16 ||
        std::memcmp(guid, &displayGuid, 16) != 0)
        return false;
    if (!readText("FailureReason", failureReason) || !readText("Warning", warning))
        return false;
    firstRun = false;
    return failureReason.empty();
}

// Writes the names and sizes that ReadCache checks; the version number must change in both
// together. Without a key nothing is stored.
void D3DTester::WriteCache()
{
    if (!cacheKey)
        return;
    auto writeDword = [&](const char* name, DWORD v) {
        const BYTE bytes[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                               static_cast<BYTE>(v >> 24)};
        RegSetValueExA(cacheKey, name, 0, REG_DWORD, bytes, 4);
    };
    auto writeText = [&](const char* name, const std::string& text) {
        RegSetValueExA(cacheKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    };
    writeDword("Version", 2);
    writeDword("MinVidMemory", minVideoMemory);
    writeDword("RecVidMemory", recommendedVideoMemory);
    BYTE guid[16];
    std::memcpy(guid, &displayGuid, 16);
    RegSetValueExA(cacheKey, "DisplayGUID", 0, REG_BINARY, guid, 16);
    writeText("FailureReason", failureReason);
    writeText("Warning", warning);
}

// The list of refused cards is read first and wins. If the list of accepted cards exists, it then
// decides alone. Without it, a driver file from 2002 or later or one of three name fragments is
// enough. The last fragment ends in a blank, so a word such as Corporation does not match it.
bool D3DTester::IsCardSupported(const std::string& description)
{
    if (FILE* bad = PlatformOpenFile("vhwb.dat", "r")) {
        const bool blocked = FileHasMatchingLine(bad, description);
        std::fclose(bad);
        if (blocked)
            return false;
    }
    FILE* good = PlatformOpenFile("vhw.dat", "r");
    if (!good)
        return driverYear >= 2002 || FindIgnoringCase(description, "nvidia") >= 0 ||
               FindIgnoringCase(description, "radeon") >= 0 || FindIgnoringCase(description, "ati ") >= 0;
    const bool listed = FileHasMatchingLine(good, description);
    std::fclose(good);
    return listed;
}

// Runs before a test, after it and from the destructor. The recorded texts are left alone, so they
// can be read afterwards.
void D3DTester::Cleanup()
{
    ReleaseField(directDraw);
    ReleaseField(direct3D);
    ReleaseField(device);
    ReleaseField(renderTarget);
    ReleaseField(testTexture1);
    ReleaseField(testTexture2);
    if (cacheKey) {
        RegCloseKey(cacheKey);
        cacheKey = nullptr;
    }
}

// Converts the render target into capture for the checks. The surface is unlocked before the
// unsupported depths throw, so it is not left locked.
void D3DTester::CapturePrimary()
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = kDDSurfaceDesc2Size;
    ThrowOnDXFailure("CopyPrimary Lock", renderTarget->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    const DWORD bits = desc.ddpfPixelFormat.dwRGBBitCount;
    if (bits == 32)
        ConvertLockedSurface32(capture, desc);
    else if (bits == 16)
        ConvertLockedSurface16(capture, desc);
    renderTarget->Unlock(nullptr);
    if (bits == 24)
        throw TestException("Can't test 24-bit mode.");
    if (bits != 32 && bits != 16)
        throw TestException("Invalid Color Depth");
}

bool D3DTester::RunBlendTests()
{
    return CheckAlphaBlend() && CheckAdditiveBlend() && CheckAlphaAdditiveBlend() && CheckModulatedAlpha() &&
           CheckClipping();
}

// Clears the target to opaque black, the background the expected colours start from. The caller
// sets the blend factors and ends the scene.
void D3DTester::BeginCheck()
{
    ThrowOnDXFailure("", device->BeginScene());
    ThrowOnDXFailure("Clear", device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0));
    ThrowOnDXFailure("D3DRENDERSTATE_ALPHABLENDENABLE, TRUE",
                     device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE));
}

// Draws two full tiles over each other and compares the result with the expected colour. A wrong
// colour is a failure; a right but uneven one is a warning.
bool D3DTester::CheckBlend(const char* sourceText, DWORD source, const char* destText, DWORD dest, uint32_t fill1,
                           uint32_t diffuse1, uint32_t fill2, uint32_t diffuse2, uint32_t expected, const char* failure,
                           const char* notUniform, bool modulate)
{
    try {
        BeginCheck();
        ThrowOnDXFailure(sourceText, device->SetRenderState(D3DRENDERSTATE_SRCBLEND, source));
        ThrowOnDXFailure(destText, device->SetRenderState(D3DRENDERSTATE_DESTBLEND, dest));
        ThrowOnDXFailure("D3DRENDERSTATE_CULLMODE, D3DCULL_NONE",
                         device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE));
        // Stage 0 by default takes alpha from the texture alone; modulate multiplies it by the
        // diffuse alpha. The setting stays on for CheckClipping, whose alphas are full.
        if (modulate)
            ThrowOnDXFailure("D3DTSS_ALPHAOP, D3DTOP_MODULATE",
                             device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE));
        D3DTestImage image(true);
        image.FillRect(0, 64, 64, fill1);
        image.Draw(testTexture1, device, 0, 0, diffuse1);
        image.FillRect(0, 64, 64, fill2);
        image.Draw(testTexture1, device, 0, 0, diffuse2);
        // The scene must be finished before the target is locked and read.
        device->EndScene();
        CapturePrimary();
    } catch (const TestException& e) {
        device->EndScene();
        return RecordFailure(e.message);
    }
    bool uniform = true;
    if (capture.CheckUniform(expected, uniform) > 0)
        return RecordFailure(failure);
    if (!uniform)
        return RecordWarning(notUniform);
    return true;
}

// Blue is drawn first, then red with alpha 0x80. Red ends near 128 and blue near 127, close to the
// expected 0x7F007F. With A4R4G4B4 the alpha becomes 8 of 15, giving 136 and 119, a distance of
// 145, which still passes.
bool D3DTester::CheckAlphaBlend()
{
    return CheckBlend("D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA", D3DBLEND_SRCALPHA,
                      "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA", D3DBLEND_INVSRCALPHA, 0xFF0000FF, 0xFFFFFFFF,
                      0x80FF0000, 0xFFFFFFFF, 0x7F007F, "Alpha blend Not Supported", "Alpha blend test not uniform.",
                      false);
}

// The tile of 0x40 is added twice to black: 64 and 64 give 128, which is 0x80.
bool D3DTester::CheckAdditiveBlend()
{
    return CheckBlend("D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE", D3DBLEND_ONE, "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE",
                      D3DBLEND_ONE, 0xFF404040, 0xFFFFFFFF, 0xFF404040, 0xFFFFFFFF, 0x808080,
                      "Additive blend not supported.", "Additive blend test not uniform.", false);
}

// The first layer leaves 64. The second adds 128 scaled by alpha 128 of 255, again about 64, so
// the sum is near 0x80. If alpha were ignored, it would be 0xC0.
bool D3DTester::CheckAlphaAdditiveBlend()
{
    return CheckBlend("D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA", D3DBLEND_SRCALPHA,
                      "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE", D3DBLEND_ONE, 0xFF404040, 0xFFFFFFFF, 0x80808080,
                      0xFFFFFFFF, 0x808080, "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform.", false);
}

// The texture is fully opaque and the half alpha comes from the diffuse colour, so the result
// matches CheckAlphaBlend only if the two are multiplied. Ignoring the diffuse alpha would leave
// pure red, at a distance of 32513.
bool D3DTester::CheckModulatedAlpha()
{
    return CheckBlend("D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA", D3DBLEND_SRCALPHA,
                      "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA", D3DBLEND_INVSRCALPHA, 0xFF0000FF, 0xFFFFFFFF,
                      0xFFFF0000, 0x80FFFFFF, 0x7F007F, "AlphaModulated blend not supported.",
                      "AlphaModulated blend test not uniform.", true);
}

// Draws the striped tile partly off the top left edge. A card that clips without adjusting the
// texture coordinates shifts or smears the stripes, which is recorded as a warning.
bool D3DTester::CheckClipping()
{
    try {
        BeginCheck();
        ThrowOnDXFailure("D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA",
                         device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA));
        ThrowOnDXFailure("D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA",
                         device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA));
        ThrowOnDXFailure("D3DRENDERSTATE_CULLMODE, D3DCULL_NONE",
                         device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE));
        D3DTestImage image(true);
        image.FillStripes();
        image.Draw(testTexture1, device, -2, -2, 0xFFFFFFFF);
        device->EndScene();
        CapturePrimary();
    } catch (const TestException& e) {
        device->EndScene();
        return RecordFailure(e.message);
    }
    if (capture.CountStripeErrors() > 0)
        return RecordWarning("Clip problem detected.");
    return true;
}

}  // namespace Lumo
