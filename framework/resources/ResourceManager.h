#pragma once
// The resource manager: the manifest's groups of images, sounds and fonts. In this form
// it holds nothing: reading a manifest fails with an error text that says so.
#include <string>

namespace Lumo {

class LumoAppBase;

class ResourceManager {
public:
    explicit ResourceManager(LumoAppBase* app);
    virtual ~ResourceManager() = default;

    virtual bool ReadManifest(const std::string& path);
    // A copy of the error text of the first failure (empty when none).
    std::string ErrorMessage() const { return errorText; }

protected:
    bool Fail(const std::string& text);

    LumoAppBase* app = nullptr;
    std::string errorText;
};

}  // namespace Lumo
