#pragma once
// Reference counting for the COM-style interfaces the platform hands out: each object
// starts with one reference and deletes itself when the last is released.
#include "platform/types.h"

#include <atomic>

namespace LumoPlatform {

template <typename Base>
class RefCounted : public Base {
public:
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        const ULONG left = --refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~RefCounted() = default;
    std::atomic<ULONG> refs{1};
};

}  // namespace LumoPlatform
