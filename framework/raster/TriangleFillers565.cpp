// The weighted textured fillers into 0x565 destinations.
#include "raster/FillerDefinitions.h"

namespace Lumo {

LUMO_DEFINE_WEIGHTED_FILLERS(565)

}  // namespace Lumo
