// The weighted textured fillers into 0x888 destinations.
#include "raster/FillerDefinitions.h"

namespace Lumo {

LUMO_DEFINE_WEIGHTED_FILLERS(888)

}  // namespace Lumo
