/*
 * Refuses every manifest with an error text; Fail keeps the first text and returns false for
 * callers to pass on.
 */
#include "resources/ResourceManager.h"

namespace Lumo {

ResourceManager::ResourceManager(LumoAppBase* app) : app(app) {}

bool ResourceManager::Fail(const std::string& text)
{
    if (errorText.empty())
        errorText = text;
    return false;
}

bool ResourceManager::ReadManifest(const std::string& path)
{
    return Fail("Resource manifests cannot be read yet: " + path);
}

}  // namespace Lumo
