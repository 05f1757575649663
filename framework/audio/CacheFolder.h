#pragma once
#include <string>

namespace Lumo {

// Where decoded sounds are cached (with a trailing separator): "cached/" in the data
// folder, or, while no data folder is set, the user's cache folder; empty when neither
// is known.
std::string DefaultSoundCacheFolder();

}  // namespace Lumo
