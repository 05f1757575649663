/*
 * Routes each file call either to the process's published pack interface or to the standard stream
 * functions. The choice is made anew on every call, so a handle opened before an interface was
 * published is later passed to that interface, which accepts handles holding a stream. Without an
 * interface a null handle gives the function's failure or end value.
 */
#include "resources/PakFile.h"

// Without a published interface a handle holds a stream only; a handle that a pack
// served is always read through the interface that made it, which is published for the
// rest of the process.

namespace {

// Takes over the stream, which PakClose later closes. A null stream gives a null handle, so
// callers test one result only.
PakHandle* WrapStream(FILE* stream)
{
    if (stream == nullptr) {
        return nullptr;
    }
    auto* handle = new PakHandle();
    handle->stream = stream;
    return handle;
}

}  // namespace

// The interface, when published, has the final word: if it returns null, no second attempt is made
// here.
PakHandle* PakOpen(const char* name, const char* mode)
{
    if (PakInterfaceBase* pak = GetPakInterface()) {
        return pak->FileOpen(name, mode);
    }
    return WrapStream(PakOpenDiskStream(name, mode));
}

bool PakFileOpens(const char* name)
{
    PakHandle* handle = PakOpen(name, "rb");
    if (handle == nullptr) {
        return false;
    }
    PakClose(handle);
    return true;
}

// Skips PakOpenDiskStream and with it the name check that refuses absolute paths.
PakHandle* PakOpenProgramFile(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr) {
        return nullptr;
    }
    return WrapStream(PlatformOpenFile(path, mode));
}

int PakClose(PakHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface()) {
        return pak->FileClose(handle);
    }
    if (handle == nullptr) {
        return EOF;
    }
    // Passes on the result of fclose, so a failed final flush is reported on this road.
    int result = handle->stream != nullptr ? std::fclose(handle->stream) : 0;
    delete handle;
    return result;
}

int PakSeek(PakHandle* handle, int offset, int origin)
{
    if (PakInterfaceBase* pak = GetPakInterface()) {
        return pak->FileSeek(handle, offset, origin);
    }
    return handle != nullptr && handle->stream != nullptr ? std::fseek(handle->stream, offset, origin) : -1;
}

int PakTell(PakHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface()) {
        return pak->FileTell(handle);
    }
    return handle != nullptr && handle->stream != nullptr ? static_cast<int>(std::ftell(handle->stream)) : -1;
}

size_t PakRead(void* buffer, size_t elementSize, size_t count, PakHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface()) {
        return pak->FileRead(buffer, elementSize, count, handle);
    }
    return handle != nullptr && handle->stream != nullptr ? std::fread(buffer, elementSize, count, handle->stream) : 0;
}

int PakGetChar(PakHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface()) {
        return pak->FileGetChar(handle);
    }
    return handle != nullptr && handle->stream != nullptr ? std::fgetc(handle->stream) : EOF;
}

int PakUngetChar(int character, PakHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface()) {
        return pak->FileUngetChar(character, handle);
    }
    return handle != nullptr && handle->stream != nullptr ? std::ungetc(character, handle->stream) : EOF;
}

// A missing handle counts as ended, so a loop that reads until the end stops.
int PakAtEnd(PakHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface()) {
        return pak->FileAtEnd(handle);
    }
    return handle != nullptr && handle->stream != nullptr ? std::feof(handle->stream) : 1;
}
