#pragma once
// The process command line as one text: the program path in double quotes, then each
// argument separated by a blank, arguments holding blanks or quotes put in double quotes.
#include "platform/types.h"

extern "C" LUMO_PLATFORM_API const char* GetCommandLineA();

// Test control: the command line GetCommandLineA returns (null restores the real one).
extern "C" LUMO_PLATFORM_API void PlatformTestSetCommandLine(const char* commandLine);
