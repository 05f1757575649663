#pragma once
// Paths and folders: the data folder, resolving, splitting and creating paths.
#include <cstdint>
#include <string>

namespace Lumo {

// The folder that saved games, screenshots and dumps go under. Only set on systems
// above version 5; elsewhere it stays empty so files land in the working folder.
void SetDataFolder(const std::string& path);
std::string GetDataFolder();

// Resolves a relative path against a base folder, folding its leading "." and ".."
// components. A path with a drive letter, or a POSIX absolute path, is returned as
// it is.
std::string ResolveRelativePath(const std::string& relativePath, const std::string& baseFolder);
// Deletes a folder and everything in it; true when everything was removed.
bool DeleteDirectoryTree(const std::string& folder);
// Creates every folder along the path; failures are ignored.
void MakeDirectoryPath(const std::string& path);
std::string GetFileBaseName(const std::string& path);
std::string DirectoryOfPath(const std::string& path);
std::string StripTrailingSlash(const std::string& path);
std::string EnsureTrailingSlash(const std::string& path);
// Last-write time in seconds since 1970-01-01 UTC; 0 when the file is missing.
int64_t FileModifiedTime(const std::string& path);

}  // namespace Lumo
