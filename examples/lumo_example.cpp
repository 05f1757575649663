// The framework's example program. It grows with the framework: for now it only proves
// that the program links against the platform layer and starts.
#include "platform/debug.h"

int main()
{
    OutputDebugStringA("lumo-example: the application shell is not built yet\n");
    return 0;
}
