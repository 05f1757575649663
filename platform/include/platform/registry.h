#pragma once
// The registry, kept as a settings file of ours: "$XDG_CONFIG_HOME/lumo/registry"
// ("~/.config" when the variable is unset). Every value keeps its kind and its exact
// bytes. Key and value names compare without regard to ASCII case and keep the
// spelling they were created with. One store serves the whole process (the program and
// the score library alike); each change is written to the file at once, atomically,
// under a file lock, and changes made by another process are picked up.
#include "platform/errors.h"
#include "platform/types.h"

using REGSAM = DWORD;
using LSTATUS = LONG;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Sub-key names separate their parts with '\'. A missing key: ERROR_FILE_NOT_FOUND.
extern "C" LUMO_PLATFORM_API LSTATUS RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access,
                                                   HKEY* result);
// Opens the key, creating it and any missing parent first. The class, options and
// security attributes are not used.
extern "C" LUMO_PLATFORM_API LSTATUS RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, const char* keyClass,
                                                     DWORD options, REGSAM access, void* securityAttributes,
                                                     HKEY* result, DWORD* disposition);
// Reads a value's kind and bytes exactly as stored (a text is not given a terminator
// it was stored without). With `data` null only the size is reported; a buffer smaller
// than the value receives nothing and the call returns ERROR_MORE_DATA with the size
// needed. The key needs KEY_QUERY_VALUE access.
extern "C" LUMO_PLATFORM_API LSTATUS RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type,
                                                      BYTE* data, DWORD* size);
// Changes are made in memory at once and reach the settings file together, a moment
// after the first of them, at RegFlushKey and at exit: the file is written once for many
// changes. A write that fails keeps the changes for the next one.
// Stores `size` bytes of `data` as the value's kind. Needs KEY_SET_VALUE access.
extern "C" LUMO_PLATFORM_API LSTATUS RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type,
                                                    const BYTE* data, DWORD size);
extern "C" LUMO_PLATFORM_API LSTATUS RegDeleteValueA(HKEY key, const char* valueName);
extern "C" LUMO_PLATFORM_API LSTATUS RegCloseKey(HKEY key);
// Writes every change not yet in the settings file now; ERROR_CANTWRITE when the file
// could not be written (the changes stay, for the next write).
extern "C" LUMO_PLATFORM_API LSTATUS RegFlushKey(HKEY key);
