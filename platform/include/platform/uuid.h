#pragma once
// Universally unique ids.
#include "platform/types.h"

struct UUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
static_assert(sizeof(UUID) == 16, "a UUID is 16 bytes");

using RPC_STATUS = LONG;
constexpr RPC_STATUS RPC_S_OK = 0;
constexpr RPC_STATUS RPC_S_UUID_NO_ADDRESS = 1739;

// A new random (version 4) UUID from the system's random source.
extern "C" LUMO_PLATFORM_API RPC_STATUS UuidCreate(UUID* uuid);
