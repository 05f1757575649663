/*
 * Decodes JPEG 2000 bytes through a codec module loaded at run time, so the format works only
 * between LoadJpeg2000Codec and FreeJpeg2000Codec. One shared Codec record holds the module and
 * its entry points, guarded by its lock. The first decode after loading resolves the entry points;
 * each decode then copies the ones it needs and works outside the lock, with the module reading
 * the bytes through callbacks over a MemoryFile on the stack.
 */
#include "resources/ImageLib.h"

#include "platform/modules.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace ImageLib {

namespace {

// The codec module's interface: the entry points, their arguments and results.
struct J2KCallbacks {
    // Returns the number of bytes delivered, 0 at the end of the data.
    int (*read)(void* buffer, int count, void* file);
    // Takes an absolute position; 0 means success and -1 a refused position.
    int (*seek)(void* file, int position);
    void (*close)(void* file);
};
using GetVersionFn = int (*)();
// The callbacks travel as an untyped pointer: the module declares the record itself.
using OpenCustomFn = void* (*)(void* callbacks, void* file);
using OpenFileFn = void* (*)(const char* path);
using CloseFn = void (*)(void* image);
using GetInfoFn = int (*)(void* image, int* width, int* height, int* components);
using GetResolutionDimensionsFn = int (*)(void* image, int resolution, int* width, int* height);
using DecodeFn = int (*)(void* image, unsigned char** buffer, int* size, const char* options, int* pitch);
using GetLastErrorFn = int (*)();
using GetErrorStrFn = const char* (*)(int code);

// Lowest value of getVersion that Ready accepts.
constexpr int kMinimumVersion = 0x120000;
constexpr int kSuccess = 0;

// The function pointers are meaningful only while resolved is true; after a failed or partial
// resolution some may be null or point into a module already let go.
struct Codec {
    std::mutex lock;
    HMODULE module = nullptr;
    bool resolved = false;
    GetVersionFn getVersion = nullptr;
    OpenCustomFn openCustom = nullptr;
    OpenFileFn openFile = nullptr;
    CloseFn close = nullptr;
    GetInfoFn getInfo = nullptr;
    GetResolutionDimensionsFn getResolutionDimensions = nullptr;
    DecodeFn decode = nullptr;
    GetLastErrorFn getLastError = nullptr;
    GetErrorStrFn getErrorStr = nullptr;
};

Codec& TheCodec()
{
    // Allocated once and not deleted, so the lock stays usable even while other static objects are
    // being destroyed at exit.
    static Codec* codec = new Codec();
    return *codec;
}

// The module's entry points carry the standard-call decoration (_name@bytes); a module
// built without it exports the plain name, which is tried next.
template <typename Fn>
bool Resolve(HMODULE module, const char* name, int argumentBytes, Fn& out)
{
    // For J2K_Decode with 20 argument bytes this gives _J2K_Decode@20.
    std::string decorated = "_" + std::string(name) + "@" + std::to_string(argumentBytes);
    FARPROC proc = GetProcAddress(module, decorated.c_str());
    if (proc == nullptr) {
        proc = GetProcAddress(module, name);
    }
    out = reinterpret_cast<Fn>(proc);
    return out != nullptr;
}

// Resolves the entry points on first use; without all of them, or with a version too
// old, the module is let go and JPEG 2000 stays off. Caller holds the lock.
bool Ready(Codec& codec)
{
    if (codec.module == nullptr) {
        return false;
    }
    if (codec.resolved) {
        return true;
    }
    HMODULE m = codec.module;
    // Stops at the first name that is not found.
    bool all = Resolve(m, "J2K_getVersion", 0, codec.getVersion) && Resolve(m, "J2K_OpenCustom", 8, codec.openCustom) &&
               Resolve(m, "J2K_OpenFile", 4, codec.openFile) && Resolve(m, "J2K_Close", 4, codec.close) &&
               Resolve(m, "J2K_GetInfo", 16, codec.getInfo) &&
               Resolve(m, "J2K_GetResolutionDimensions", 16, codec.getResolutionDimensions) &&
               Resolve(m, "J2K_Decode", 20, codec.decode) && Resolve(m, "J2K_getLastError", 0, codec.getLastError) &&
               Resolve(m, "J2K_getErrorStr", 4, codec.getErrorStr);
    // The version is asked for only when every entry point was found, since getVersion itself
    // could otherwise be null.
    if (!all || codec.getVersion() < kMinimumVersion) {
        FreeLibrary(codec.module);
        // Later decodes now stop at the first check of Ready instead of resolving again, until
        // LoadJpeg2000Codec loads the module anew.
        codec.module = nullptr;
        return false;
    }
    codec.resolved = true;
    return true;
}

// The file the codec reads through the callbacks: bytes in memory and a position.
struct MemoryFile {
    const uint8_t* data;
    size_t size;
    size_t position;
};

int ReadCallback(void* buffer, int count, void* file)
{
    auto* memory = static_cast<MemoryFile*>(file);
    // Also keeps the subtraction below from wrapping when a seek has gone past the end.
    if (count <= 0 || memory->position >= memory->size) {
        return 0;
    }
    // With 10 bytes in all and the position at 8, a request for 4 delivers 2.
    size_t n = std::min(static_cast<size_t>(count), memory->size - memory->position);
    std::memcpy(buffer, memory->data + memory->position, n);
    memory->position += n;
    return static_cast<int>(n);
}

// Like a file's, a position past the end is taken and reads nothing there.
int SeekCallback(void* file, int position)
{
    if (position < 0) {
        return -1;
    }
    static_cast<MemoryFile*>(file)->position = static_cast<size_t>(position);
    return 0;
}

// The bytes belong to the caller of LoadJpeg2000, so there is nothing to release.
void CloseCallback(void*) {}

}  // namespace

void LoadJpeg2000Codec()
{
    Codec& codec = TheCodec();
    std::lock_guard<std::mutex> guard(codec.lock);
    // A second call while the module is loaded does nothing, so a single FreeJpeg2000Codec undoes
    // any number of loads. If loading fails, module stays null and the next call tries again.
    if (codec.module == nullptr) {
        codec.module = LoadLibraryA("j2k-codec.dll");
        // Addresses from an earlier load do not hold for this one and must be looked up again.
        codec.resolved = false;
    }
}

void FreeJpeg2000Codec()
{
    Codec& codec = TheCodec();
    std::lock_guard<std::mutex> guard(codec.lock);
    if (codec.module != nullptr) {
        FreeLibrary(codec.module);
        codec.module = nullptr;
    }
    codec.resolved = false;
}

Image* LoadJpeg2000(const uint8_t* data, size_t size)
{
    Codec& codec = TheCodec();
    OpenCustomFn openCustom;
    CloseFn close;
    GetInfoFn getInfo;
    GetResolutionDimensionsFn getResolutionDimensions;
    DecodeFn decode;
    GetLastErrorFn getLastError;
    GetErrorStrFn getErrorStr;
    {
        // The lock covers resolving and copying, not the decoding, so one long decode does not
        // hold up another.
        std::lock_guard<std::mutex> guard(codec.lock);
        if (!Ready(codec)) {
            return nullptr;
        }
        openCustom = codec.openCustom;
        close = codec.close;
        getInfo = codec.getInfo;
        getResolutionDimensions = codec.getResolutionDimensions;
        decode = codec.decode;
        getLastError = codec.getLastError;
        getErrorStr = codec.getErrorStr;
    }

    // Both records must outlive the codec's handle, which refers to them until close below.
    MemoryFile file{data, data != nullptr ? size : 0, 0};
    J2KCallbacks callbacks{&ReadCallback, &SeekCallback, &CloseCallback};
    void* j2k = openCustom(&callbacks, &file);
    if (j2k == nullptr) {
        (void)getErrorStr(getLastError());  // nobody shows it here; the caller reports
        return nullptr;
    }
    Image* result = nullptr;
    int width = 0, height = 0, components = 0;
    // The second call overwrites the width and height from the first with those of resolution 0,
    // and these size the image. They are checked before anything is allocated from them.
    if (getInfo(j2k, &width, &height, &components) == kSuccess &&
        getResolutionDimensions(j2k, 0, &width, &height) == kSuccess && ImageSizeAcceptable(width, height)) {
        auto image = std::make_unique<Image>(width, height);
        // The image's own pixels are offered as the output buffer, four bytes each with no padding
        // between rows, so no second copy is needed.
        auto* buffer = reinterpret_cast<unsigned char*>(image->GetPixels());
        int size = width * height * 4;
        int pitch = width * 4;
        if (decode(j2k, &buffer, &size, "bpp=4,rl=0", &pitch) == kSuccess) {
            uint32_t* pixels = image->GetPixels();
            size_t count = static_cast<size_t>(width) * height;
            for (size_t i = 0; i < count; ++i) {
                // Whatever the decoder left in the top byte, the picture comes out opaque.
                pixels[i] |= 0xFF000000u;
            }
            result = image.release();
        }
    }
    // Reached on success and failure alike; an image whose decoding failed has already been freed
    // by its unique_ptr.
    close(j2k);
    return result;
}

}  // namespace ImageLib
