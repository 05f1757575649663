#pragma once
// The pack of a written data set: the files the game reads through the packed-file
// layer (manifest, fonts, sounds, songs, images), as "main.pak" would hold them. The
// game ships its files loose; the pack lets the pack-reading path be checked on the
// real data.
#include <filesystem>

namespace Builder {

// Writes the pack of the set under `set` to the file `pack` (folders made as needed)
// and returns the number of files packed. Files the game opens as plain files (the
// catalogue, text table and bank sections, INI files, level and effect files) stay
// out. Names are the files' paths relative to the set, in ascending order, all with
// one time stamp, so the same set gives the same pack. BuildError on failure.
int PackDataSet(const std::filesystem::path& set, const std::filesystem::path& pack);

}  // namespace Builder
