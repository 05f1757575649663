#pragma once
// The 3D road over the machine's software GL, for the tests that exercise it.
#include <cstdlib>
#include <string>

namespace LumoTest {

// Sets LUMO_ALLOW_SOFTWARE_GL (or clears it, given null) for its life: the tests that
// exercise the 3D road over the machine's software GL allow it.
class SoftwareGL {
public:
    explicit SoftwareGL(const char* value)
    {
        if (const char* old = std::getenv(kName))
            saved = old, hadOne = true;
        Set(value);
    }
    ~SoftwareGL() { Set(hadOne ? saved.c_str() : nullptr); }
    SoftwareGL(const SoftwareGL&) = delete;
    SoftwareGL& operator=(const SoftwareGL&) = delete;

private:
    static void Set(const char* value)
    {
        if (value)
            setenv(kName, value, 1);
        else
            unsetenv(kName);
    }
    static constexpr const char* kName = "LUMO_ALLOW_SOFTWARE_GL";
    std::string saved;
    bool hadOne = false;
};

}  // namespace LumoTest
