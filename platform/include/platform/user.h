#pragma once
// The logged-on user: the user name and the user's private temporary folder.
#include "platform/types.h"

// The login name. *size is the buffer size in bytes on entry and the length including
// the terminator on success. A buffer too small fails with ERROR_INSUFFICIENT_BUFFER
// and *size set to the length needed.
extern "C" LUMO_PLATFORM_API BOOL GetUserNameA(char* buffer, DWORD* size);

// The user's temporary folder, ending with '/': $XDG_RUNTIME_DIR when it is a folder
// of this user closed to others; otherwise a folder of this user's own under $TMPDIR
// (or /tmp) that is created with access for the user only, and refused when it exists
// as a link, belongs to someone else or is open to others. Files made here cannot be
// planted or read by other users.
// Returns the length without the terminator; when the buffer is too small, the length
// needed including the terminator (nothing copied); 0 on failure.
extern "C" LUMO_PLATFORM_API DWORD GetTempPathA(DWORD bufferLength, char* buffer);
