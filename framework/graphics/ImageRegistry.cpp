/*
 * Keeps one process-wide pointer to the default registry; it is not owned and starts null.
 */
#include "graphics/ImageRegistry.h"

namespace Lumo {

namespace {

ImageRegistry* gDefaultRegistry = nullptr;

}  // namespace

ImageRegistry* ImageRegistry::Default() { return gDefaultRegistry; }

void ImageRegistry::SetDefault(ImageRegistry* registry) { gDefaultRegistry = registry; }

}  // namespace Lumo
