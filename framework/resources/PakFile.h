#pragma once
// The pack-aware file functions: the one road by which readers of the framework's data
// files reach the packed-file layer. Each call goes to the process's published
// PakInterfaceBase when there is one and to the standard stream functions otherwise;
// a handle made on either road works on the other.
#include "resources/PakInterface.h"

#include <cstddef>

PakHandle* PakOpen(const char* name, const char* mode);
int PakClose(PakHandle* handle);
int PakSeek(PakHandle* handle, int offset, int origin);
int PakTell(PakHandle* handle);
size_t PakRead(void* buffer, size_t elementSize, size_t count, PakHandle* handle);
int PakGetChar(PakHandle* handle);
int PakUngetChar(int character, PakHandle* handle);
int PakAtEnd(PakHandle* handle);
