// Resource manifests read into records: the section and entry grammar, defaults, ids,
// attributes, animations; then every lookup of a declared id (none is loaded).
#include "app/ResourceManager.h"

#include "FuzzInputFile.h"

namespace {

// Nothing loads: no application behind the manager.
class NoServices : public Lumo::ResourceManagerServices {
public:
    void AcquireSharedImage(const std::string&, const std::string&, uint32_t, bool& created,
                            Lumo::ImageHandle&) override
    {
        created = false;
    }
    Lumo::Image* LoadImageFile(const std::string&, bool) override { return nullptr; }
    bool Uses3D() override { return false; }
    Lumo::SoundManager* GetSoundManager() override { return nullptr; }
    Lumo::LumoAppBase* Application() override { return nullptr; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInputFile input(data, size, ".xml");
    if (!input) {
        return 0;
    }
    const std::string path = input.Name();
    Lumo::ResourceManager manager(nullptr, std::make_unique<NoServices>());
    manager.ReadManifest(path);
    (void)manager.ErrorMessage();
    for (const auto& [id, record] : manager.Images()) {
        try {
            manager.RequireImage(id);
        } catch (const Lumo::ResourceManagerException&) {
        }
    }
    for (const auto& [id, record] : manager.Sounds()) {
        try {
            manager.RequireSound(id);
        } catch (const Lumo::ResourceManagerException&) {
        }
    }
    for (const auto& [name, list] : manager.Groups()) {
        manager.FreeGroup(name);
    }
    return 0;
}
