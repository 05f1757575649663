/*
 * Keeps one process-wide list of keyboard and mouse hooks and runs them newest first. Installing a
 * hook appends an entry and hands back its id as the handle. Input dispatch finds the newest hook
 * of the matching kind for the calling thread and calls it; older hooks run only if that procedure
 * passes the event on through CallNextHookEx. The table lock guards lookups and changes but is not
 * held while a procedure runs. A nonzero result from the chain reaches the dispatcher's caller as
 * TRUE.
 */
#include "platform/hooks.h"

#include "core/Context.h"
#include "platform/threads.h"

#include <mutex>
#include <vector>

namespace {

struct HookEntry {
    uintptr_t id;
    int kind;
    HOOKPROC proc;
    DWORD threadId;
};

// Newest hook last; the chain is walked from the back.
struct HookTable {
    std::mutex lock;
    std::vector<HookEntry> hooks;
    // Ids start at 1 because 0 means "start from the newest" in FindNext and would also be a null
    // handle.
    uintptr_t nextId = 1;
};

HookTable& Table()
{
    static HookTable table;
    return table;
}

HHOOK ToHandle(uintptr_t id) { return reinterpret_cast<HHOOK>(id); }
uintptr_t ToId(HHOOK hook) { return reinterpret_cast<uintptr_t>(hook); }

// The hook after `id` in its chain (or the newest of the chain when id is 0). The
// procedure is called outside the lock, so a hook may unhook itself or others.
HOOKPROC FindNext(int kind, DWORD threadId, uintptr_t after, uintptr_t* nextId)
{
    HookTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // With hooks 1, 2 and 3 in one chain, `after` 0 yields 3, 3 yields 2, and 1 yields nullptr. An
    // id that has been removed is never passed, so it yields nullptr too.
    bool passed = after == 0;
    for (auto it = table.hooks.rbegin(); it != table.hooks.rend(); ++it) {
        if (it->kind != kind || it->threadId != threadId)
            continue;
        if (passed) {
            *nextId = it->id;
            return it->proc;
        }
        if (it->id == after)
            passed = true;
    }
    return nullptr;
}

bool FindHook(uintptr_t id, int* kind, DWORD* threadId)
{
    HookTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    for (const HookEntry& entry : table.hooks) {
        if (entry.id == id) {
            *kind = entry.kind;
            *threadId = entry.threadId;
            return true;
        }
    }
    return false;
}

LRESULT CallChain(int kind, WPARAM wParam, LPARAM lParam)
{
    uintptr_t id = 0;
    // Only hooks installed for the current thread match, so input has to be dispatched on the
    // thread the hook was registered for.
    HOOKPROC proc = FindNext(kind, GetCurrentThreadId(), 0, &id);
    return proc != nullptr ? proc(HC_ACTION, wParam, lParam) : 0;
}

constexpr UINT kKeyDown = 0x0100, kKeyUp = 0x0101, kSysKeyDown = 0x0104, kSysKeyUp = 0x0105;
constexpr UINT kMouseFirst = 0x0200, kMouseLast = 0x020A;

}  // namespace

extern "C" HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId)
{
    if (idHook != WH_KEYBOARD && idHook != WH_MOUSE) {
        LumoPlatform::LogUnsupported("SetWindowsHookExA (hook kinds other than WH_KEYBOARD and WH_MOUSE)");
        return nullptr;
    }
    if (threadId == 0) {
        LumoPlatform::LogUnsupported("SetWindowsHookExA (system-wide hooks)");
        return nullptr;
    }
    if (proc == nullptr || LumoPlatform::ShouldFail("SetWindowsHookExA"))
        return nullptr;
    HookTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // The counter is not wound back on unhook, so a stale handle does not match a later hook.
    const uintptr_t id = table.nextId++;
    table.hooks.push_back({id, idHook, proc, threadId});
    return ToHandle(id);
}

extern "C" BOOL UnhookWindowsHookEx(HHOOK hook)
{
    HookTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    for (auto it = table.hooks.begin(); it != table.hooks.end(); ++it) {
        if (it->id == ToId(hook)) {
            table.hooks.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

extern "C" LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    int kind = 0;
    DWORD threadId = 0;
    // A procedure that unhooks itself before calling this is no longer in the table, so the chain
    // ends here with 0.
    if (!FindHook(ToId(hook), &kind, &threadId))
        return 0;
    uintptr_t next = 0;
    HOOKPROC proc = FindNext(kind, threadId, ToId(hook), &next);
    return proc != nullptr ? proc(code, wParam, lParam) : 0;
}

extern "C" BOOL PlatformDispatchInputHooks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT screenPoint)
{
    if (message == kKeyDown || message == kKeyUp || message == kSysKeyDown || message == kSysKeyUp)
        return CallChain(WH_KEYBOARD, wParam, lParam) != 0 ? TRUE : FALSE;
    if (message >= kMouseFirst && message <= kMouseLast) {
        // The structure lives on this stack frame, so a hook may use the pointer only during the
        // call. The message takes the place of wParam.
        MOUSEHOOKSTRUCT info{};
        info.pt = screenPoint;
        info.hwnd = hwnd;
        return CallChain(WH_MOUSE, message, reinterpret_cast<LPARAM>(&info)) != 0 ? TRUE : FALSE;
    }
    return FALSE;
}
