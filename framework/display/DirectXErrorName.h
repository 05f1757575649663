#pragma once

#include <cstdint>
#include <string>

namespace Lumo {

// The DirectX 7 SDK symbol of a DirectDraw, Direct3D or DirectSound result, so that
// failures read well in error texts, the registry and test reports. Codes without a
// symbol (success codes included) come back as lower-case hexadecimal ("%x").
std::string DirectXErrorName(int32_t code);

}  // namespace Lumo
