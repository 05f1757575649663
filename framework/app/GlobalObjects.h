#pragma once
// The framework's process-wide objects are made before main (GlobalObjects.cpp).

namespace Lumo {

// True once they are made. The application object asks, so every program of the
// framework links the file that makes them.
bool GlobalObjectsMade();

}  // namespace Lumo
