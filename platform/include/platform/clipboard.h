#pragma once
// The clipboard: text in the 8-bit code page (CF_TEXT, CF_OEMTEXT) and as 16-bit units
// (CF_UNICODETEXT), exchanged in movable memory blocks as the callers expect. Behind
// it is the host clipboard (UTF-8), or a process-local one when headless.
#include "platform/types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_UNICODETEXT = 13;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;

using HGLOBAL = HANDLE;

// Memory blocks. A block handed to SetClipboardData belongs to the clipboard.
extern "C" LUMO_PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
extern "C" LUMO_PLATFORM_API void* GlobalLock(HGLOBAL block);
extern "C" LUMO_PLATFORM_API BOOL GlobalUnlock(HGLOBAL block);
extern "C" LUMO_PLATFORM_API HGLOBAL GlobalFree(HGLOBAL block);
extern "C" LUMO_PLATFORM_API size_t GlobalSize(HGLOBAL block);

// One opener at a time; fails while another window has it open.
extern "C" LUMO_PLATFORM_API BOOL OpenClipboard(HWND owner);
extern "C" LUMO_PLATFORM_API BOOL CloseClipboard();
extern "C" LUMO_PLATFORM_API BOOL EmptyClipboard();
// The clipboard takes the block. The text forms are stored as one text.
extern "C" LUMO_PLATFORM_API HANDLE SetClipboardData(UINT format, HANDLE block);
// A block owned by the clipboard (valid until it is closed), or null.
extern "C" LUMO_PLATFORM_API HANDLE GetClipboardData(UINT format);

constexpr UINT CP_ACP = 0;
constexpr DWORD MB_PRECOMPOSED = 0x00000001;
// 8-bit code page (Windows-1252) to 16-bit units. With `count` -1 the terminating zero
// is converted too. With outCount 0 returns the units needed.
extern "C" LUMO_PLATFORM_API int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int count,
                                                     wchar_t* out, int outCount);
