/*
 * Makes a random UUID from 16 bytes of the kernel's random source, writing to the caller's
 * structure only once all bytes have arrived.
 */
#include "platform/uuid.h"

#include "core/Context.h"

#include <sys/random.h>

extern "C" RPC_STATUS UuidCreate(UUID* uuid)
{
    if (uuid == nullptr || LumoPlatform::ShouldFail("UuidCreate"))
        return RPC_S_UUID_NO_ADDRESS;
    BYTE bytes[16];
    size_t have = 0;
    while (have < sizeof(bytes)) {
        // getrandom may deliver fewer bytes than asked, so each pass continues after those already
        // received.
        ssize_t got = getrandom(bytes + have, sizeof(bytes) - have, 0);
        if (got <= 0)
            return RPC_S_UUID_NO_ADDRESS;
        have += static_cast<size_t>(got);
    }
    uuid->Data1 = DWORD(bytes[0]) << 24 | DWORD(bytes[1]) << 16 | DWORD(bytes[2]) << 8 | bytes[3];
    uuid->Data2 = static_cast<WORD>(bytes[4] << 8 | bytes[5]);
    // Version 4 (random) and the standard variant.
    uuid->Data3 = static_cast<WORD>(((bytes[6] & 0x0F) | 0x40) << 8 | bytes[7]);
    // Keeps six random bits and forces the top two to 10, so 0xFF becomes 0xBF.
    uuid->Data4[0] = static_cast<BYTE>((bytes[8] & 0x3F) | 0x80);
    for (int i = 1; i < 8; ++i)
        uuid->Data4[i] = bytes[8 + i];
    return RPC_S_OK;
}
