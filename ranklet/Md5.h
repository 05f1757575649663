#pragma once
// MD5 message digest (RFC 1321), used to sign the score report.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Lumo {

class Md5 {
public:
    using Digest = std::array<uint8_t, 16>;

    Md5() { Init(); }
    void Init();
    void Update(const void* data, size_t length);
    void Update(std::string_view text) { Update(text.data(), text.size()); }
    Digest Final();

    static Digest Of(std::string_view text);

private:
    void Transform(const uint8_t block[64]);

    uint32_t mState[4];
    uint64_t mBitCount;
    uint8_t mBuffer[64];
};

}  // namespace Lumo
