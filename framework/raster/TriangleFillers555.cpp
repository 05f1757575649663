// The weighted textured fillers into 0x555 destinations.
#include "raster/FillerDefinitions.h"

namespace Lumo {

LUMO_DEFINE_WEIGHTED_FILLERS(555)

}  // namespace Lumo
