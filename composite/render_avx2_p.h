// AVX2 helpers of the renderer's vector steps (loads, clamps, selects),
// shared by the AVX2 and the AVX-512 steps.
#pragma once
#include "composite/render_p.h"

#if defined(__x86_64__)
#include "composite/exact_scale_simd_p.h"

namespace render_detail {

using exact_scale::Over65280x8;
using exact_scale::TruncScaled8;
using exact_scale::UnitAlpha8;

// ClampUnit on eight floats: a value not >= 0 (NaN included) becomes 0, one
// above 1 becomes 1.
TSY_AVX2 inline __m256 ClampUnit8(__m256 q) {
    q = _mm256_and_ps(q, _mm256_cmp_ps(q, _mm256_setzero_ps(), _CMP_GE_OQ));
    return _mm256_min_ps(q, _mm256_set1_ps(1.0f));
}

TSY_AVX2 inline __m256i LoadInts(const int32_t *p) { return _mm256_load_si256(reinterpret_cast<const __m256i *>(p)); }
TSY_AVX2 inline void StoreInts(int32_t *p, __m256i v) { _mm256_store_si256(reinterpret_cast<__m256i *>(p), v); }
TSY_AVX2 inline __m256i Select(__m256i old, __m256i v, __m256i mask) { return _mm256_blendv_epi8(old, v, mask); }

// Eight RGBA64 pixels into four vectors of 32-bit channels.
TSY_AVX2 inline void LoadPixels8(const uint16_t *p, __m256i &r, __m256i &g, __m256i &b, __m256i &a) {
    // Within each 128-bit half (two pixels): r0 r1 g0 g1 b0 b1 a0 a1.
    const __m256i pairs = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3, 10,
                                           11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i v0 = _mm256_permutevar8x32_epi32(
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), pairs), order);
    const __m256i v1 = _mm256_permutevar8x32_epi32(
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 16)), pairs), order);
    // v0: R01 R23 G01 G23 | B01 B23 A01 A23 (32-bit pairs), v1 likewise for pixels 4..7.
    const __m256i rb = _mm256_unpacklo_epi64(v0, v1);  // r0..r7 | b0..b7
    const __m256i ga = _mm256_unpackhi_epi64(v0, v1);  // g0..g7 | a0..a7
    r = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(rb));
    b = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(rb, 1));
    g = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(ga));
    a = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(ga, 1));
}

// The eight pixels of `row` at columns cx[0..7] (increasing): read in place
// when the columns are consecutive, else gathered into tmp.
TSY_AVX2 inline void LoadPixelsAt(const uint16_t *row, const int32_t *cx, bool consecutive, __m256i &r, __m256i &g,
                                  __m256i &b, __m256i &a) {
    if (consecutive) {
        LoadPixels8(row + 4 * static_cast<ptrdiff_t>(cx[0]), r, g, b, a);
        return;
    }
    alignas(32) uint16_t tmp[32];
    for (int l = 0; l < 8; ++l) std::memcpy(tmp + 4 * l, row + 4 * static_cast<ptrdiff_t>(cx[l]), 8);
    LoadPixels8(tmp, r, g, b, a);
}

}  // namespace render_detail
#endif
