/*
 * Gives a program Windows-style module handles on top of the host's dynamic loader. LoadLibraryA
 * turns a name into either a built-in module, whose entry points were registered by address, or a
 * shared object found on disk and opened with dlopen. Both end in AddReference, which counts
 * references per slot of one shared table; the handle encodes the slot number, and the other calls
 * decode it through ModuleOf. A mutex guards the table, while dlopen and the final dlclose run
 * outside it. A built-in module has to be registered before it is loaded.
 */
#include "platform/modules.h"

#include "core/Context.h"
#include "files/PathResolve.h"
#include "platform/files.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace LumoPlatform;

namespace {

std::string Lower(std::string text)
{
    for (char& c : text) {
        c = AsciiLower(c);
    }
    return text;
}

struct Module {
    std::string key;   // lower-case built-in name or absolute path
    std::string path;  // the file, for GetModuleFileNameA
    // One dlopen reference, held for as long as the slot lives; null for a built-in module.
    void* library = nullptr;
    bool builtin = false;
    int references = 0;
};

struct ModuleTable {
    std::mutex lock;
    // Built-in modules: lower-case name -> (entry point -> address).
    std::map<std::string, std::map<std::string, void*>> builtins;
    // Loaded modules by slot; a handle is a slot number, never an address.
    std::vector<std::unique_ptr<Module>> slots;
};

ModuleTable& Table()
{
    // Never deleted, so the table still exists for calls made from destructors while the process
    // exits.
    static ModuleTable* table = new ModuleTable();
    return *table;
}

constexpr uintptr_t kHandleBase = 0x10000;
constexpr uintptr_t kHandleStep = 0x100;

// Slot 0 becomes 0x10000 and slot 2 becomes 0x10200, so a handle is never null.
HMODULE HandleOfSlot(size_t slot) { return reinterpret_cast<HMODULE>(kHandleBase + slot * kHandleStep); }

// Caller holds the table lock.
Module* ModuleOf(HMODULE handle)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    // Testing the lower bound first keeps the subtraction from wrapping. 0x10200 gives slot 2,
    // while 0x10201 lies between steps and is refused.
    if (value < kHandleBase || (value - kHandleBase) % kHandleStep != 0) {
        return nullptr;
    }
    size_t slot = (value - kHandleBase) / kHandleStep;
    ModuleTable& t = Table();
    return slot < t.slots.size() ? t.slots[slot].get() : nullptr;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The absolute path of the module file for `name`, or empty.
std::string FindModuleFile(const std::string& folder, const std::string& base)
{
    std::string stem = base;
    size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos) {
        stem.resize(dot);
    }
    stem = Lower(stem);
    // For base "Foo.dll" the order is Foo.dll, libfoo.so, foo.so: the name as given wins, and only
    // the .so forms are lower-cased.
    const std::string candidates[] = {base, "lib" + stem + ".so", stem + ".so"};
    for (const std::string& candidate : candidates) {
        std::string resolved = ResolvePath((folder + "/" + candidate).c_str());
        if (!IsRegularFile(resolved)) {
            continue;
        }
        char absolute[PATH_MAX];
        // The resolved path becomes the table key, so two spellings or links that lead to one file
        // share a slot.
        if (realpath(resolved.c_str(), absolute) != nullptr) {
            return absolute;
        }
    }
    return {};
}

// Caller holds the table lock.
HMODULE AddReference(const std::string& key, const std::string& path, void* library, bool builtin)
{
    ModuleTable& t = Table();
    for (size_t i = 0; i < t.slots.size(); ++i) {
        Module* m = t.slots[i].get();
        if (m != nullptr && m->key == key) {
            ++m->references;
            // dlopen counted this load too; giving that count back leaves one per slot, which the
            // single dlclose in FreeLibrary releases.
            if (library != nullptr) {
                dlclose(library);  // the earlier load holds it already
            }
            return HandleOfSlot(i);
        }
    }
    auto module = std::make_unique<Module>();
    module->key = key;
    module->path = path;
    module->library = library;
    module->builtin = builtin;
    module->references = 1;
    // Emptied slots are filled before the table grows, so the value of a freed handle can later
    // name another module.
    for (size_t i = 0; i < t.slots.size(); ++i) {
        if (t.slots[i] == nullptr) {
            t.slots[i] = std::move(module);
            return HandleOfSlot(i);
        }
    }
    t.slots.push_back(std::move(module));
    return HandleOfSlot(t.slots.size() - 1);
}

}  // namespace

extern "C" void PlatformRegisterBuiltinModule(const char* moduleName)
{
    if (moduleName == nullptr) {
        return;
    }
    ModuleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    // Indexing creates an empty entry if there is none and leaves procs already registered alone.
    // LoadLibraryA looks up names that contain a dot, so the module has to be registered with its
    // extension, such as "foo.dll".
    t.builtins[Lower(moduleName)];
}

extern "C" void PlatformRegisterBuiltinProc(const char* moduleName, const char* procName, void* address)
{
    if (moduleName == nullptr || procName == nullptr) {
        return;
    }
    ModuleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    // The module name is lower-cased but the proc name is kept as is, so the lookup of procs is
    // case-sensitive. A repeated registration replaces the address.
    t.builtins[Lower(moduleName)][procName] = address;
}

extern "C" HMODULE LoadLibraryA(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD error = 0;
    if (ShouldFail("LoadLibraryA", &error)) {
        SetLastError(error != 0 ? error : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string full(name);
    std::replace(full.begin(), full.end(), '\\', '/');
    size_t slash = full.find_last_of('/');
    std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
    if (base.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // "Foo" becomes "Foo.dll"; a name with a dot anywhere, such as "foo.1", is left alone.
    if (base.find('.') == std::string::npos) {
        base += ".dll";
    }

    ModuleTable& t = Table();
    // Only a bare name can select a built-in module, which then wins over a file of that name.
    if (slash == std::string::npos) {
        std::lock_guard<std::mutex> guard(t.lock);
        std::string key = Lower(base);
        if (t.builtins.count(key) != 0) {
            return AddReference(key, ProgramFolder() + "/" + base, nullptr, true);
        }
    }

    std::string folder = slash == std::string::npos ? ProgramFolder() : full.substr(0, slash);
    if (folder.empty()) {
        folder = "/";
    }
    std::string path = FindModuleFile(folder, base);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
#ifdef LUMO_KEEP_MODULES_LOADED
    // A fuzzing build: the module's coverage counters must outlive its last FreeLibrary.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
#else
    // Constructors of the module run inside dlopen and may call back into these functions, so the
    // non-recursive table lock must not be held here.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    if (library == nullptr) {
        const char* reason = dlerror();
        std::fprintf(stderr, "platform: cannot load %s: %s\n", path.c_str(), reason != nullptr ? reason : "?");
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(t.lock);
    return AddReference(path, path, library, false);
}

extern "C" FARPROC GetProcAddress(HMODULE module, const char* procName)
{
    // Lookup by ordinal (a small number in place of the name) is not offered.
    if (procName == nullptr || reinterpret_cast<uintptr_t>(procName) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    DWORD error = 0;
    if (ShouldFail("GetProcAddress", &error)) {
        SetLastError(error != 0 ? error : ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    ModuleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    Module* m = ModuleOf(module);
    if (m == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* address = nullptr;
    if (m->builtin) {
        // Looked up at call time, so procs registered after the module was loaded are found as
        // well.
        auto& procs = t.builtins[m->key];
        auto it = procs.find(procName);
        address = it != procs.end() ? it->second : nullptr;
    } else {
        address = dlsym(m->library, procName);
    }
    if (address == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(address);
}

extern "C" BOOL FreeLibrary(HMODULE module)
{
    void* library = nullptr;
    {
        ModuleTable& t = Table();
        std::lock_guard<std::mutex> guard(t.lock);
        Module* m = ModuleOf(module);
        if (m == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--m->references > 0) {
            return TRUE;
        }
        // Copied out because reset() destroys the Module that holds it.
        library = m->library;
        size_t slot = (reinterpret_cast<uintptr_t>(module) - kHandleBase) / kHandleStep;
        t.slots[slot].reset();
    }
    // Closed after the lock is released, since the module's destructors may call back into this
    // table.
    if (library != nullptr) {
        dlclose(library);
    }
    return TRUE;
}

extern "C" DWORD GetModuleFileNameA(HMODULE module, char* fileName, DWORD size)
{
    std::string path;
    if (module == nullptr) {
        char exe[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        if (n <= 0) {
            SetLastError(ERROR_GEN_FAILURE);
            return 0;
        }
        path.assign(exe, static_cast<size_t>(n));
    } else {
        ModuleTable& t = Table();
        std::lock_guard<std::mutex> guard(t.lock);
        Module* m = ModuleOf(module);
        if (m == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        path = m->path;
    }
    if (fileName == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A path of 10 characters needs size 11. With size 10 the caller gets the first 9, a
    // terminator and a return value of 10, equal to size, which marks the truncation.
    if (path.size() >= size) {
        std::memcpy(fileName, path.data(), size - 1);
        fileName[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}
