// pixel_runs.h -- the transparent copy of one run of pixels, shared by the blit and the rotated
// blit that lands its rows on a target.
#pragma once
#include <cstdint>
#include <cstring>

namespace pixel_runs {

constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t high1 = 0x8080808080808080ull;

// 0xFF in every byte lane of v that is not 0, 0x00 in the others. Adding 0x7F to the low seven
// bits of a lane sets its top bit exactly when those bits are not all 0 and never carries into
// the next lane; or-ing v adds lanes whose own top bit is set.
inline std::uint64_t nonzero_lanes(std::uint64_t v)
{
    const std::uint64_t tops = (((v & low7) + low7) | v) & high1;
    return (tops >> 7) * 0xFF;
}

using Lanes = std::uint8_t __attribute__((vector_size(16)));

// Stores every nonzero byte of s[0..n) into d, leaving d alone under the zeros. Sixteen bytes at
// a time without a branch: a lane keeps its old byte exactly where the source lane is 0 (and
// takes the source lane, which is then the 0 itself, or-ed in), since rows of a turned sprite
// switch between empty, full and mixed too often for a test per block to pay. Storing a byte
// twice gives what storing it once does, so a run's last part is one block ending at its end.
inline void copy_nonzero(const std::uint8_t* s, std::uint8_t* d, std::int64_t n)
{
    if (n >= 16) {
        const auto block = [s, d](std::int64_t i) {
            Lanes sv, dv;
            std::memcpy(&sv, s + i, 16);
            std::memcpy(&dv, d + i, 16);
            dv = (dv & reinterpret_cast<Lanes>(sv == 0)) | sv;
            std::memcpy(d + i, &dv, 16);
        };
        std::int64_t i = 0;
        for (; i + 16 <= n; i += 16)
            block(i);
        if (i < n)
            block(n - 16);
        return;
    }
    if (n >= 8) {
        const auto word = [s, d](std::int64_t i) {
            std::uint64_t sv, dv;
            std::memcpy(&sv, s + i, 8);
            std::memcpy(&dv, d + i, 8);
            dv = (dv & ~nonzero_lanes(sv)) | sv;
            std::memcpy(d + i, &dv, 8);
        };
        word(0);
        word(n - 8);
        return;
    }
    for (std::int64_t i = 0; i < n; ++i)
        if (s[i] != 0)
            d[i] = s[i];
}

} // namespace pixel_runs
