#pragma once
// An image registry standing in for the application object: it keeps the set of
// live images and the sweep flag, reports the display format it is given, and is the
// default registry while it lives, as the application is.
#include <set>

#include "graphics/ImageRegistry.h"

namespace LumoTest {

class TestImageRegistry : public virtual Lumo::ImageRegistry {
public:
    TestImageRegistry() { SetDefault(this); }
    TestImageRegistry(const TestImageRegistry&) = delete;
    TestImageRegistry& operator=(const TestImageRegistry&) = delete;
    ~TestImageRegistry() override
    {
        if (Default() == this)
            SetDefault(nullptr);
    }

    void RegisterImage(Lumo::MemoryImage* image) override { liveImages.insert(image); }
    void UnregisterImage(Lumo::MemoryImage* image) override { liveImages.erase(image); }
    void ReleaseImageDisplayData(Lumo::MemoryImage*) override {}
    bool Uses3D() const override { return false; }
    const Lumo::NativeDisplay* DisplayFormat() const override { return displayFormat; }
    void MarkSharedImagesReleasable() override { sharedImagesReleasable = true; }

    std::set<Lumo::MemoryImage*> liveImages;
    const Lumo::NativeDisplay* displayFormat = nullptr;
    bool sharedImagesReleasable = false;
};

}  // namespace LumoTest
