// The start of every fuzz target under libFuzzer, before it installs its own signal
// handlers and runs the first input.
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/crash.h"

// The fatal signals belong to libFuzzer and the sanitizer here: a fault reported by
// them names the input and saves it. The framework's crash catcher is installed before
// main (with the framework's other process-wide objects) and would otherwise take the
// fault, write a player's crash report and end the process with no input kept; libFuzzer
// leaves alone a signal some handler already holds. Taking the catcher out gives the
// signals back to the handlers it found, the sanitizer's.
//
// A crash inside a reader may happen with a scratch folder as the working folder, where
// libFuzzer would write the crashing input by default; it goes to the folder the run
// started in instead (a place the command line names relative to it stays so).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    PlatformUninstallCrashHandler();

    std::error_code error;
    const std::string here = std::filesystem::current_path(error).string() + "/";
    if (error) {
        return 0;
    }
    static const char* const kFlag = "-artifact_prefix=";
    static std::string prefix;
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    bool named = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (std::strncmp(arguments[i], kFlag, std::strlen(kFlag)) == 0) {
            named = true;
            const char* place = arguments[i] + std::strlen(kFlag);
            if (place[0] != '/') {
                prefix = kFlag + here + place;
                arguments[i] = prefix.data();
            }
        }
    }
    if (!named) {
        prefix = kFlag + here;
        arguments.insert(arguments.begin() + 1, prefix.data());
    }
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
    return 0;
}
