/*
 * Hands out rising numbers for shared objects in one locked map, where a lookup returns its own
 * shared reference, so an object in use outlives the removal of its handle.
 */
#include "core/Handles.h"

#include <mutex>
#include <unordered_map>

namespace LumoPlatform {

namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<HandleObject>> objects;
    uintptr_t next = 0x1000;
};

HandleTable& Table()
{
    // Never deleted, so handles still work while static objects are destroyed at exit.
    static HandleTable* table = new HandleTable();
    return *table;
}

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<HandleObject> object)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<HandleObject> LookupHandle(HANDLE handle)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it != t.objects.end() ? it->second : nullptr;
}

bool UnregisterHandle(HANDLE handle)
{
    // Declared before the guard, so it is destroyed after the lock is released: an object's
    // destructor may then use the table without deadlocking.
    std::shared_ptr<HandleObject> released;
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end()) {
        return false;
    }
    released = std::move(it->second);
    t.objects.erase(it);
    return true;
}

}  // namespace LumoPlatform
