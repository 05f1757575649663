// The weighted textured fillers into 0x8888 destinations.
#include "raster/FillerDefinitions.h"

namespace Lumo {

LUMO_DEFINE_WEIGHTED_FILLERS(8888)

}  // namespace Lumo
