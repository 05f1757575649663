#pragma once
// The sound readers fill a sound id of a manager with a (headless) sound device; the
// whole buffer is read back so that a short one shows.
#include <cstdlib>
#include <string>

#include "audio/DSoundManager.h"
#include "platform/dsound.h"
#include "platform/testing.h"

inline Lumo::DSoundManager& FuzzSoundManager()
{
    static Lumo::DSoundManager* manager = [] {
        PlatformTestSetHeadless(1);
        auto* m = new Lumo::DSoundManager(reinterpret_cast<HWND>(0x40), false);
        m->SetCacheFolder("");
        return m;
    }();
    return *manager;
}

inline void TouchSound(Lumo::DSoundManager& manager, int id)
{
    IDirectSoundBuffer* buffer = manager.GetSoundBuffer(id);
    if (!buffer)
        return;
    void* data = nullptr;
    DWORD size = 0;
    if (buffer->Lock(0, manager.GetSoundDataSize(id), &data, &size, nullptr, nullptr, 0) != DS_OK)
        return;
    volatile uint32_t sum = 0;
    for (DWORD i = 0; i < size; ++i)
        sum = sum + static_cast<uint8_t*>(data)[i];
    buffer->Unlock(data, size, nullptr, 0);
    manager.UnloadSound(id);
}
