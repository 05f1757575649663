#pragma once
// The pack-aware file functions: the one road by which readers of the framework's data
// files reach the packed-file layer. Each call goes to the process's published
// PakInterfaceBase when there is one and to the standard stream functions otherwise;
// a handle made on either road works on the other.
#include "resources/PakInterface.h"

#include <cstddef>

PakHandle* PakOpen(const char* name, const char* mode);
// Whether the data file opens for reading by PakOpen: it is there, whatever it holds.
bool PakFileOpens(const char* name);
// Opens a file whose path the program made itself (its cache, a folder of the user's)
// straight from the disk: no pack is searched and absolute paths are allowed, which the
// data road refuses. The handle works with every function here.
PakHandle* PakOpenProgramFile(const char* path, const char* mode);
int PakClose(PakHandle* handle);
int PakSeek(PakHandle* handle, int offset, int origin);
int PakTell(PakHandle* handle);
size_t PakRead(void* buffer, size_t elementSize, size_t count, PakHandle* handle);
int PakGetChar(PakHandle* handle);
int PakUngetChar(int character, PakHandle* handle);
int PakAtEnd(PakHandle* handle);
