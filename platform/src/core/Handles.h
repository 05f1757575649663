#pragma once
// The process's table of kernel-style handles (threads and whatever else the layer
// hands out as a HANDLE). Handles are small numbers, never addresses, so a stale or
// foreign handle is recognised instead of dereferenced.
#include "platform/types.h"

#include <memory>

namespace LumoPlatform {

struct HandleObject {
    virtual ~HandleObject() = default;
};

HANDLE RegisterHandle(std::shared_ptr<HandleObject> object);
std::shared_ptr<HandleObject> LookupHandle(HANDLE handle);
// Removes the handle; false when it was not open.
bool UnregisterHandle(HANDLE handle);

template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

}  // namespace LumoPlatform
