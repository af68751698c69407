// The merge rows of Normal and the per-channel formulas: a scalar loop and
// AVX2 and AVX-512 loops giving the same bits, chosen at run time. See composite_pixel.h for the precision rules
// and merge_normal_simd_p.h for how the vector loops keep them.
#include "composite/merge_normal_kernel.h"

#include <array>
#include <cstddef>
#include <utility>

#include "composite/blend_formulas.h"
#include "core/blend_mode_table.h"
#include "core/engine_state.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "composite/exact_scale_simd_p.h"
#define TSY_HAVE_X86_SIMD 1
#endif

namespace {

// ---- scalar ------------------------------------------------------------------

// One pixel of the merge for a formula without alpha-mode transform: steps 1,
// 2, 3, 5, 6 (Color, Hard Color and the Texturize modes clear a transparent
// destination), 7, 8 (Normal only) and 9 of the compositing rule. kBm is the
// formula id (13 stands for 13, 14 and 27: the Normal formula without the
// opaque copy).
template <int kBm, bool kMask, bool kKeep>
inline void BlendPixel(const uint16_t *s, const uint16_t *m, uint16_t *d, uint32_t pre1, uint32_t op1) {
    // A zero source alpha leaves the destination pixel untouched, whatever the mask, opacities or
    // mode.
    const uint32_t a0 = s[3];
    if (a0 == 0) return;
    uint32_t a = a0;
    // The mask only applies when its own alpha is nonzero. Its RGB mean scales a, and the product
    // stays below 2^32. Example: mask 65535 grey and a = 65535 give (65535 × 65535) >> 16 = 65534.
    if (kMask && m[3] != 0) a = (((static_cast<uint32_t>(m[0]) + m[1] + m[2]) / 3u) * a) >> 16;
    // pre1 and op1 scale a in 256ths. With pre1 = 128, a = 65535 becomes 32767. Each product must
    // fit 32 bits, which holds for factors up to 65536 because a never exceeds 65535.
    a = (pre1 * a) >> 8;
    a = (op1 * a) >> 8;
    const uint32_t A = d[3];
    uint32_t r, g, b, outA;
    // A transparent destination takes no formula. The source colour is copied with the reduced
    // alpha, or the pixel is cleared when that alpha is zero or the formula clears transparent
    // destinations.
    if (A == 0) {
        if (a == 0 || ClearsTransparentDest(kBm)) {
            r = g = b = 0;
            a = 0;
        } else {
            r = s[0], g = s[1], b = s[2];
        }
        outA = a;
    } else if (a == 0) {
        return;
    } else if (kBm == kModeNormal && a >= 65280) {
        r = s[0], g = s[1], b = s[2];
        outA = a;
    } else if constexpr (kBm != 0) {
        const PixelRGBA out = BlendFloat(kBm, s[0], s[1], s[2], a, d[0], d[1], d[2], A);
        r = out.r, g = out.g, b = out.b, outA = out.a;
    } else {
        // Inline Normal: Xa = Sa + Da·(1 − Sa), written as (1 − Da)·Sa + Da. Each channel combines
        // the premultiplied source and destination with weight 1 − Sa, then ChannelOut converts
        // the result back using Xa.
        const float Sa = UnitAlpha(a);
        const float Da = UnitAlpha(A);
        const float iSa = 1.0f - Sa;
        float Xa = (1.0f - Da) * Sa + Da;
        // The negated test also catches NaN, so a NaN Xa becomes 0 rather than passing through.
        if (!(Xa >= 0.0f)) Xa = 0.0f;
        if (Xa > 1.0f) Xa = 1.0f;
        r = ChannelOut(FNormal(Premultiply(s[0], Sa), Premultiply(d[0], Da), iSa), Xa);
        g = ChannelOut(FNormal(Premultiply(s[1], Sa), Premultiply(d[1], Da), iSa), Xa);
        b = ChannelOut(FNormal(Premultiply(s[2], Sa), Premultiply(d[2], Da), iSa), Xa);
        outA = AlphaOut(Xa);
    }
    d[0] = static_cast<uint16_t>(r);
    d[1] = static_cast<uint16_t>(g);
    d[2] = static_cast<uint16_t>(b);
    // With kKeep the destination alpha is kept, and only RGB receives the merged colour.
    if (!kKeep) d[3] = static_cast<uint16_t>(outA);
}

template <int kBm, bool kMask, bool kKeep>
void BlendRowScalar(const uint16_t *s, const uint16_t *m, uint16_t *d, int w, uint32_t pre1, uint32_t op1) {
    // Each pixel is four consecutive uint16 values (R, G, B, A). The mask pointer advances only
    // when kMask is set, so a null mask is never offset.
    for (int i = 0; i < w; ++i)
        BlendPixel<kBm, kMask, kKeep>(s + 4 * i, kMask ? m + 4 * i : nullptr, d + 4 * i, pre1, op1);
}

// The rest of a row after the vector loop has done `done` pixels.
template <int kBm, bool kMask, bool kKeep>
inline void BlendRowTail(const uint16_t *s, const uint16_t *m, uint16_t *d, int w, uint32_t pre1, uint32_t op1,
                         int done) {
    // The offset is computed in size_t, so 4 × done cannot overflow int on very wide rows.
    const size_t off = 4u * static_cast<size_t>(done);
    BlendRowScalar<kBm, kMask, kKeep>(s + off, kMask ? m + off : nullptr, d + off, w - done, pre1, op1);
}

// The rest of an alpha-mode row after the vector loop has done `done`
// pixels, pixel by pixel through the compositing rule.
inline void AlphaRowTail(const uint16_t *s, const uint16_t *m, uint16_t *d, int w, const CompositeOptions &opt,
                         int done) {
    // Each remaining pixel goes through the full CompositePixel16 rule with the same options. A
    // null mask stays null for every pixel.
    for (int i = done; i < w; ++i) CompositePixel16(s + 4 * i, d + 4 * i, m != nullptr ? m + 4 * i : nullptr, opt);
}

}  // namespace

#ifdef TSY_HAVE_X86_SIMD

// ---- AVX2 (8 pixels per step) --------------------------------------------------

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif
namespace normal_avx2 {
namespace {

// An adapter for the AVX2 instruction set. The included row headers are written against this
// interface (VI, VF, M, N and the static helpers), so the same loop text compiles once per
// instruction set. Masks are whole 32-bit lanes of all ones or all zeros, which is why byte-wise
// blends act per lane.
struct V {
    using VI = __m256i;
    using VF = __m256;
    using M = __m256i;  // all-ones lanes where true
    static constexpr int N = 8;

    static VI Set1(int32_t v) { return _mm256_set1_epi32(v); }
    static VF Set1F(float v) { return _mm256_set1_ps(v); }

    // Eight RGBA64 pixels to four vectors of 32-bit channels. The lane order
    // (pixels 0 1 4 5 2 3 6 7) is undone by StorePixels. Within each 128-bit
    // half a byte shuffle widens (red, red', green, green') and (blue, blue',
    // alpha, alpha') of two pixels; the 64-bit unpacks join the two loads.
    static void LoadPixels(const uint16_t *p, VI &r, VI &g, VI &b, VI &a) {
        const __m256i rgIdx = _mm256_setr_epi8(0, 1, -1, -1, 8, 9, -1, -1, 2, 3, -1, -1, 10, 11, -1, -1, 0, 1, -1, -1,
                                               8, 9, -1, -1, 2, 3, -1, -1, 10, 11, -1, -1);
        const __m256i baIdx = _mm256_setr_epi8(4, 5, -1, -1, 12, 13, -1, -1, 6, 7, -1, -1, 14, 15, -1, -1, 4, 5, -1, -1,
                                               12, 13, -1, -1, 6, 7, -1, -1, 14, 15, -1, -1);
        // Two unaligned loads of 16 words each cover the 8 pixels, 4 per load.
        const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 16));
        const __m256i rg0 = _mm256_shuffle_epi8(s0, rgIdx), rg1 = _mm256_shuffle_epi8(s1, rgIdx);
        const __m256i ba0 = _mm256_shuffle_epi8(s0, baIdx), ba1 = _mm256_shuffle_epi8(s1, baIdx);
        r = _mm256_unpacklo_epi64(rg0, rg1);
        g = _mm256_unpackhi_epi64(rg0, rg1);
        b = _mm256_unpacklo_epi64(ba0, ba1);
        a = _mm256_unpackhi_epi64(ba0, ba1);
    }
    // The way back: red and green packed to words, blue and alpha likewise,
    // a byte shuffle pairs (red, green) and (blue, alpha) of each pixel, the
    // 32-bit unpacks put the pairs together.
    static void StorePixels(uint16_t *p, VI r, VI g, VI b, VI a) {
        const __m256i pairIdx = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3,
                                                 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
        // packus saturates each 32-bit lane to 0–65535 before the words are interleaved. Like
        // every AVX2 pack, it works within each 128-bit half, which is how the lane order from
        // LoadPixels is undone.
        const __m256i rg = _mm256_shuffle_epi8(_mm256_packus_epi32(r, g), pairIdx);
        const __m256i ba = _mm256_shuffle_epi8(_mm256_packus_epi32(b, a), pairIdx);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), _mm256_unpacklo_epi32(rg, ba));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p + 16), _mm256_unpackhi_epi32(rg, ba));
    }

    static VI Add(VI x, VI y) { return _mm256_add_epi32(x, y); }
    static VI SubI(VI x, VI y) { return _mm256_sub_epi32(x, y); }
    static VI MaxI(VI x, VI y) { return _mm256_max_epi32(x, y); }
    static VI MinI(VI x, VI y) { return _mm256_min_epi32(x, y); }
    // trunc((double(x) x double(y) + 0.5) x inv) with inv = invFirst in the
    // lanes of `first`, invOther elsewhere (x, y at least 0).
    static VI MulDivTrunc(VI x, VI y, M first, double invFirst, double invOther) {
        const __m256d half = _mm256_set1_pd(0.5), i1 = _mm256_set1_pd(invFirst), i2 = _mm256_set1_pd(invOther);
        const auto part = [&](__m128i xi, __m128i yi, __m128i fi) {
            const __m256d p = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(xi), _mm256_cvtepi32_pd(yi)), half);
            // cvtepi32_epi64 sign-extends the all-ones mask lanes to all-ones 64-bit lanes.
            // blendv_pd tests each lane's sign bit, so only those lanes take invFirst.
            const __m256d inv = _mm256_blendv_pd(i2, i1, _mm256_castsi256_pd(_mm256_cvtepi32_epi64(fi)));
            return _mm256_cvttpd_epi32(_mm256_mul_pd(p, inv));
        };
        const __m128i lo = part(_mm256_castsi256_si128(x), _mm256_castsi256_si128(y), _mm256_castsi256_si128(first));
        const __m128i hi =
            part(_mm256_extracti128_si256(x, 1), _mm256_extracti128_si256(y, 1), _mm256_extracti128_si256(first, 1));
        return _mm256_set_m128i(hi, lo);
    }
    static VI Mullo(VI x, VI y) { return _mm256_mullo_epi32(x, y); }
    static VI Srli8(VI x) { return _mm256_srli_epi32(x, 8); }
    static VI Srli16(VI x) { return _mm256_srli_epi32(x, 16); }
    static M Equal(VI x, VI y) { return _mm256_cmpeq_epi32(x, y); }
    // No not-equal compare exists for 32-bit integers in AVX2, so the equal mask is inverted by
    // xor with all ones.
    static M NotEqual(VI x, VI y) { return _mm256_xor_si256(_mm256_cmpeq_epi32(x, y), _mm256_set1_epi32(-1)); }
    static M Greater(VI x, VI y) { return _mm256_cmpgt_epi32(x, y); }
    static M And(M x, M y) { return _mm256_and_si256(x, y); }
    static M Or(M x, M y) { return _mm256_or_si256(x, y); }
    // The intrinsic negates its first operand, so the arguments are swapped to give x & ~y.
    static M AndNot(M x, M y) { return _mm256_andnot_si256(y, x); }
    // testz returns 1 only when x & x is all zero, meaning no lane is set.
    static bool None(M x) { return _mm256_testz_si256(x, x) != 0; }
    // movemask collects 32 byte sign bits, and −1 means every byte, and so every lane, is set.
    static bool All(M x) { return _mm256_movemask_epi8(x) == -1; }
    static VI Select(M m, VI yes, VI no) { return _mm256_blendv_epi8(no, yes, m); }
    // The value is multiplied by kThird in float and then truncated.
    static VI Third(VI v) { return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(v), _mm256_set1_ps(kThird))); }

    static VF Sub(VF x, VF y) { return _mm256_sub_ps(x, y); }
    static VF AddF(VF x, VF y) { return _mm256_add_ps(x, y); }
    static VF Mul(VF x, VF y) { return _mm256_mul_ps(x, y); }
    static VF UnitAlpha(VI a) { return exact_scale::UnitAlpha8(a); }
    static VF Over65280(VF p) { return exact_scale::Over65280x8(p); }
    static VF Premultiply(VI c, VF alpha) { return Over65280(_mm256_mul_ps(_mm256_cvtepi32_ps(c), alpha)); }
    static VF ClampUnit(VF v) {
        // An ordered >= compare is false for NaN as well as for negatives, so the and leaves +0 in
        // those lanes. The min then caps at 1.
        v = _mm256_and_ps(v, _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GE_OQ));  // NaN and < 0 -> +0
        return _mm256_min_ps(v, _mm256_set1_ps(1.0f));
    }
    static VI TruncScaled(VF q, float k) { return exact_scale::TruncScaled8(q, k); }
    // Eight lane bits, all equal to exactly 1.0f. An ordered compare counts NaN as unequal.
    static bool AllOne(VF x) { return _mm256_movemask_ps(_mm256_cmp_ps(x, _mm256_set1_ps(1.0f), _CMP_EQ_OQ)) == 0xFF; }
    template <bool kNonNegative>
    static VI ChannelOut(VF Xca, VF Xa, bool unitXa) {
        const __m256 q = unitXa ? Xca : _mm256_div_ps(Xca, Xa);
        return TruncScaled(kNonNegative ? _mm256_min_ps(q, _mm256_set1_ps(1.0f)) : ClampUnit(q), 65280.0f);
    }
    static VF MinF(VF x, VF y) { return _mm256_min_ps(x, y); }  // x < y ? x : y
    static VF Div(VF x, VF y) { return _mm256_div_ps(x, y); }
    static VF Sqrt(VF x) { return _mm256_sqrt_ps(x); }
    // float(double(v) x k) for eight integers.
    static VF IntTimesDouble(VI v, double k) {
        const __m256d kk = _mm256_set1_pd(k);
        const __m256d lo = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(v)), kk);
        const __m256d hi = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)), kk);
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(lo)), _mm256_cvtpd_ps(hi), 1);
    }
    static VF MaxF(VF x, VF y) { return _mm256_max_ps(x, y); }  // x > y ? x : y
    static VF ToFloat(VI v) { return _mm256_cvtepi32_ps(v); }
    // float((c + double(x)) - double(y)) for eight pairs.
    static VF SumDiffDouble(double c, VF x, VF y) {
        const __m256d cc = _mm256_set1_pd(c);
        const __m256d lo = _mm256_sub_pd(_mm256_add_pd(cc, _mm256_cvtps_pd(_mm256_castps256_ps128(x))),
                                         _mm256_cvtps_pd(_mm256_castps256_ps128(y)));
        const __m256d hi = _mm256_sub_pd(_mm256_add_pd(cc, _mm256_cvtps_pd(_mm256_extractf128_ps(x, 1))),
                                         _mm256_cvtps_pd(_mm256_extractf128_ps(y, 1)));
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(lo)), _mm256_cvtpd_ps(hi), 1);
    }
    // These compares are ordered, so any NaN operand gives false.
    static VF EqualF(VF x, VF y) { return _mm256_cmp_ps(x, y, _CMP_EQ_OQ); }
    static VF LessF(VF x, VF y) { return _mm256_cmp_ps(x, y, _CMP_LT_OQ); }
    static VF LessEqualF(VF x, VF y) { return _mm256_cmp_ps(x, y, _CMP_LE_OQ); }
    static VF SelectF(VF m, VF yes, VF no) { return _mm256_blendv_ps(no, yes, m); }
};

#include "composite/merge_normal_simd_p.h"
// (after the row loop above: the alpha rows use its formulas)
#include "composite/merge_alpha_simd_p.h"

}  // namespace

// BlendRowVector advances done past the pixels it stored. The scalar tail then finishes w − done
// pixels, and if the vector loop covers nothing, the tail does the whole row.
template <int kBm, bool kMask, bool kKeep>
void Row(const uint16_t *s, const uint16_t *m, uint16_t *d, int w, uint32_t pre1, uint32_t op1) {
    int done = 0;
    BlendRowVector<V, kBm, kMask, kKeep>(s, m, d, w, pre1, op1, done);
    BlendRowTail<kBm, kMask, kKeep>(s, m, d, w, pre1, op1, done);
}

// AlphaRowVector returns the number of pixels it handled, and the per-pixel tail starts from
// there.
template <int kF>
void AlphaRow(const uint16_t *s, const uint16_t *m, uint16_t *d, int w, const CompositeOptions &opt) {
    AlphaRowTail(s, m, d, w, opt, AlphaRowVector<V, kF>(s, m, d, w, opt));
}

// The test hooks run one vector primitive over plain arrays. They work in whole groups of N, so
// the buffers must hold n rounded up to a multiple of N.
void UnitAlphaHook(const int32_t *a, float *out, int n) {
    for (int i = 0; i < n; i += V::N)
        _mm256_storeu_ps(out + i, V::UnitAlpha(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i))));
}
void PremultiplyHook(const float *p, float *out, int n) {
    for (int i = 0; i < n; i += V::N) _mm256_storeu_ps(out + i, V::Over65280(_mm256_loadu_ps(p + i)));
}
void TruncScaledHook(const float *q, float k, int32_t *out, int n) {
    for (int i = 0; i < n; i += V::N)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), V::TruncScaled(_mm256_loadu_ps(q + i), k));
}
void ThirdHook(const int32_t *v, int32_t *out, int n) {
    for (int i = 0; i < n; i += V::N)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i),
                            V::Third(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(v + i))));
}

}  // namespace normal_avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// ---- AVX-512 (16 pixels per step) ----------------------------------------------

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx2,fma"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512dq,avx512vl,avx2,fma")
// GCC 12 takes the deliberately undefined pass-through operand inside the
// 512-bit intrinsics for an uninitialised variable.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace normal_avx512 {
namespace {

// Word indices for the two-source permutations (0-31 the first source, 32-63
// the second). kGather[c]: word 2i takes channel c of pixel i (word 4i + c of
// the sixteen pixels). kScatter[0]: word 2j from the first source's word 2j,
// word 2j + 1 from the second's; kScatter[1] and [2]: pixels 0-7 and 8-15 as
// (rg pair, ba pair) from the interleaved vectors.
struct alignas(64) WordIndex {
    // 32 words, or 64 bytes, form one 512-bit index vector. The 64-byte alignment allows the
    // aligned _mm512_load_si512 below.
    uint16_t v[32];
    const uint16_t *data() const { return v; }
};
// Example for c = 1: word 0 = 1, word 2 = 5, …, word 30 = 61. Index 61 is word 29 of the second
// source, the green of pixel 15. The odd words are zero and are masked away on load anyway.
constexpr WordIndex GatherIndex(int c) {
    WordIndex w{};
    for (int i = 0; i < 16; ++i) w.v[2 * i] = static_cast<uint16_t>(4 * i + c), w.v[2 * i + 1] = 0;
    return w;
}
// For part 0, word 2j = 2j and word 2j + 1 = 32 + 2j, which interleaves the low words of lane j of
// the two sources. For parts 1 and 2, pixel px = 8·(part − 1) + q takes rg words 2px and 2px + 1,
// then ba words 2px and 2px + 1, giving R, G, B, A in order.
constexpr WordIndex ScatterIndex(int part) {
    WordIndex w{};
    for (int j = 0; j < 16; ++j) {
        if (part == 0) {
            w.v[2 * j] = static_cast<uint16_t>(2 * j);
            w.v[2 * j + 1] = static_cast<uint16_t>(32 + 2 * j);
        }
    }
    if (part != 0) {
        for (int q = 0; q < 8; ++q) {
            const int px = 8 * (part - 1) + q;
            w.v[4 * q] = static_cast<uint16_t>(2 * px);
            w.v[4 * q + 1] = static_cast<uint16_t>(2 * px + 1);
            w.v[4 * q + 2] = static_cast<uint16_t>(32 + 2 * px);
            w.v[4 * q + 3] = static_cast<uint16_t>(32 + 2 * px + 1);
        }
    }
    return w;
}
// The tables are built at compile time and aligned for the aligned vector loads.
alignas(64) constexpr WordIndex kGatherIdx[4] = {GatherIndex(0), GatherIndex(1), GatherIndex(2), GatherIndex(3)};
alignas(64) constexpr WordIndex kScatterIdx[3] = {ScatterIndex(0), ScatterIndex(1), ScatterIndex(2)};
const uint16_t *const kGather[4] = {kGatherIdx[0].v, kGatherIdx[1].v, kGatherIdx[2].v, kGatherIdx[3].v};
const uint16_t *const kScatter[3] = {kScatterIdx[0].v, kScatterIdx[1].v, kScatterIdx[2].v};

struct V {
    using VI = __m512i;
    using VF = __m512;
    using M = __mmask16;
    static constexpr int N = 16;

    static VI Set1(int32_t v) { return _mm512_set1_epi32(v); }
    static VF Set1F(float v) { return _mm512_set1_ps(v); }

    // Sixteen RGBA64 pixels to four vectors of 32-bit channels (pixel i in
    // lane i): one two-source word permutation per channel, the high words
    // zeroed by the mask.
    static void LoadPixels(const uint16_t *p, VI &r, VI &g, VI &b, VI &a) {
        // s0 holds pixels 0–7 and s1 holds pixels 8–15, 32 words each.
        const __m512i s0 = _mm512_loadu_si512(p);
        const __m512i s1 = _mm512_loadu_si512(p + 32);
        // This mask sets every even word bit. The odd words, the high halves of each 32-bit lane,
        // are zeroed, so each lane holds its 16-bit channel zero-extended.
        const __mmask32 low = 0x55555555u;
        r = _mm512_maskz_permutex2var_epi16(low, s0, _mm512_load_si512(kGather[0]), s1);
        g = _mm512_maskz_permutex2var_epi16(low, s0, _mm512_load_si512(kGather[1]), s1);
        b = _mm512_maskz_permutex2var_epi16(low, s0, _mm512_load_si512(kGather[2]), s1);
        a = _mm512_maskz_permutex2var_epi16(low, s0, _mm512_load_si512(kGather[3]), s1);
    }
    // The way back: red and green words interleaved, blue and alpha
    // interleaved, then pixels 0-7 and 8-15 taken from the two.
    static void StorePixels(uint16_t *p, VI r, VI g, VI b, VI a) {
        const __m512i pairs = _mm512_load_si512(kScatter[0]);
        // Unlike the AVX2 packus, these permutations keep only the low word of each lane with no
        // saturation, so channel lanes must already lie in 0–65535.
        const __m512i rg = _mm512_permutex2var_epi16(r, pairs, g);
        const __m512i ba = _mm512_permutex2var_epi16(b, pairs, a);
        _mm512_storeu_si512(p, _mm512_permutex2var_epi16(rg, _mm512_load_si512(kScatter[1]), ba));
        _mm512_storeu_si512(p + 32, _mm512_permutex2var_epi16(rg, _mm512_load_si512(kScatter[2]), ba));
    }

    static VI Add(VI x, VI y) { return _mm512_add_epi32(x, y); }
    static VI SubI(VI x, VI y) { return _mm512_sub_epi32(x, y); }
    static VI MaxI(VI x, VI y) { return _mm512_max_epi32(x, y); }
    static VI MinI(VI x, VI y) { return _mm512_min_epi32(x, y); }
    // trunc((double(x) x double(y) + 0.5) x inv) with inv = invFirst in the
    // lanes of `first`, invOther elsewhere (x, y at least 0).
    static VI MulDivTrunc(VI x, VI y, M first, double invFirst, double invOther) {
        const __m512d half = _mm512_set1_pd(0.5), i1 = _mm512_set1_pd(invFirst), i2 = _mm512_set1_pd(invOther);
        const auto part = [&](__m256i xi, __m256i yi, __mmask8 fi) {
            const __m512d p = _mm512_add_pd(_mm512_mul_pd(_mm512_cvtepi32_pd(xi), _mm512_cvtepi32_pd(yi)), half);
            // mask_blend takes i1 where the mask bit is set and i2 elsewhere.
            return _mm512_cvttpd_epi32(_mm512_mul_pd(p, _mm512_mask_blend_pd(fi, i2, i1)));
        };
        // The low eight mask bits belong to lanes 0–7, and the next eight, shifted down, to lanes
        // 8–15.
        const __m256i lo = part(_mm512_castsi512_si256(x), _mm512_castsi512_si256(y), static_cast<__mmask8>(first));
        const __m256i hi =
            part(_mm512_extracti64x4_epi64(x, 1), _mm512_extracti64x4_epi64(y, 1), static_cast<__mmask8>(first >> 8));
        return _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
    }
    static VI Mullo(VI x, VI y) { return _mm512_mullo_epi32(x, y); }
    static VI Srli8(VI x) { return _mm512_srli_epi32(x, 8); }
    static VI Srli16(VI x) { return _mm512_srli_epi32(x, 16); }
    static M Equal(VI x, VI y) { return _mm512_cmpeq_epi32_mask(x, y); }
    static M NotEqual(VI x, VI y) { return _mm512_cmpneq_epi32_mask(x, y); }
    static M Greater(VI x, VI y) { return _mm512_cmpgt_epi32_mask(x, y); }
    // With AVX-512, masks are plain 16-bit lane bitmaps, so ordinary integer bit operations
    // combine them.
    static M And(M x, M y) { return static_cast<M>(x & y); }
    static M Or(M x, M y) { return static_cast<M>(x | y); }
    static M AndNot(M x, M y) { return static_cast<M>(x & ~y); }
    static bool None(M x) { return x == 0; }
    // 0xFFFF means all sixteen lanes are set.
    static bool All(M x) { return x == 0xFFFF; }
    static VI Select(M m, VI yes, VI no) { return _mm512_mask_blend_epi32(m, no, yes); }
    static VI Third(VI v) { return _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(v), _mm512_set1_ps(kThird))); }

    static VF Sub(VF x, VF y) { return _mm512_sub_ps(x, y); }
    static VF AddF(VF x, VF y) { return _mm512_add_ps(x, y); }
    static VF Mul(VF x, VF y) { return _mm512_mul_ps(x, y); }
    static VF UnitAlpha(VI a) { return exact_scale::UnitAlpha16(a); }
    static VF Over65280(VF p) { return exact_scale::Over65280x16(p); }
    static VF Premultiply(VI c, VF alpha) { return Over65280(_mm512_mul_ps(_mm512_cvtepi32_ps(c), alpha)); }
    static VF ClampUnit(VF v) {
        // maskz_mov zeroes every lane where the ordered >= compare fails, which includes NaN and
        // negatives.
        v = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(v, _mm512_setzero_ps(), _CMP_GE_OQ), v);  // NaN, < 0 -> +0
        return _mm512_min_ps(v, _mm512_set1_ps(1.0f));
    }
    static VI TruncScaled(VF q, float k) { return exact_scale::TruncScaled16(q, k); }
    static bool AllOne(VF x) { return _mm512_cmp_ps_mask(x, _mm512_set1_ps(1.0f), _CMP_EQ_OQ) == 0xFFFF; }
    template <bool kNonNegative>
    static VI ChannelOut(VF Xca, VF Xa, bool unitXa) {
        const __m512 q = unitXa ? Xca : _mm512_div_ps(Xca, Xa);
        return TruncScaled(kNonNegative ? _mm512_min_ps(q, _mm512_set1_ps(1.0f)) : ClampUnit(q), 65280.0f);
    }
    static VF MinF(VF x, VF y) { return _mm512_min_ps(x, y); }  // x < y ? x : y
    static VF Div(VF x, VF y) { return _mm512_div_ps(x, y); }
    static VF Sqrt(VF x) { return _mm512_sqrt_ps(x); }
    // float(double(v) x k) for sixteen integers.
    static VF IntTimesDouble(VI v, double k) {
        const __m512d kk = _mm512_set1_pd(k);
        const __m512d lo = _mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_castsi512_si256(v)), kk);
        const __m512d hi = _mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(v, 1)), kk);
        return _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtpd_ps(lo)), _mm512_cvtpd_ps(hi), 1);
    }
    static VF MaxF(VF x, VF y) { return _mm512_max_ps(x, y); }  // x > y ? x : y
    static VF ToFloat(VI v) { return _mm512_cvtepi32_ps(v); }
    // float((c + double(x)) - double(y)) for sixteen pairs.
    static VF SumDiffDouble(double c, VF x, VF y) {
        const __m512d cc = _mm512_set1_pd(c);
        const __m512d lo = _mm512_sub_pd(_mm512_add_pd(cc, _mm512_cvtps_pd(_mm512_castps512_ps256(x))),
                                         _mm512_cvtps_pd(_mm512_castps512_ps256(y)));
        const __m512d hi = _mm512_sub_pd(_mm512_add_pd(cc, _mm512_cvtps_pd(_mm512_extractf32x8_ps(x, 1))),
                                         _mm512_cvtps_pd(_mm512_extractf32x8_ps(y, 1)));
        return _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtpd_ps(lo)), _mm512_cvtpd_ps(hi), 1);
    }
    static M EqualF(VF x, VF y) { return _mm512_cmp_ps_mask(x, y, _CMP_EQ_OQ); }
    static M LessF(VF x, VF y) { return _mm512_cmp_ps_mask(x, y, _CMP_LT_OQ); }
    static M LessEqualF(VF x, VF y) { return _mm512_cmp_ps_mask(x, y, _CMP_LE_OQ); }
    static VF SelectF(M m, VF yes, VF no) { return _mm512_mask_blend_ps(m, no, yes); }
};

#include "composite/merge_normal_simd_p.h"
// (after the row loop above: the alpha rows use its formulas)
#include "composite/merge_alpha_simd_p.h"

}  // namespace

template <int kBm, bool kMask, bool kKeep>
void Row(const uint16_t *s, const uint16_t *m, uint16_t *d, int w, uint32_t pre1, uint32_t op1) {
    int done = 0;
    BlendRowVector<V, kBm, kMask, kKeep>(s, m, d, w, pre1, op1, done);
    BlendRowTail<kBm, kMask, kKeep>(s, m, d, w, pre1, op1, done);
}

template <int kF>
void AlphaRow(const uint16_t *s, const uint16_t *m, uint16_t *d, int w, const CompositeOptions &opt) {
    AlphaRowTail(s, m, d, w, opt, AlphaRowVector<V, kF>(s, m, d, w, opt));
}

void UnitAlphaHook(const int32_t *a, float *out, int n) {
    for (int i = 0; i < n; i += V::N) _mm512_storeu_ps(out + i, V::UnitAlpha(_mm512_loadu_si512(a + i)));
}
void PremultiplyHook(const float *p, float *out, int n) {
    for (int i = 0; i < n; i += V::N) _mm512_storeu_ps(out + i, V::Over65280(_mm512_loadu_ps(p + i)));
}
void TruncScaledHook(const float *q, float k, int32_t *out, int n) {
    for (int i = 0; i < n; i += V::N) _mm512_storeu_si512(out + i, V::TruncScaled(_mm512_loadu_ps(q + i), k));
}
void ThirdHook(const int32_t *v, int32_t *out, int n) {
    for (int i = 0; i < n; i += V::N) _mm512_storeu_si512(out + i, V::Third(_mm512_loadu_si512(v + i)));
}

}  // namespace normal_avx512
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

#endif  // TSY_HAVE_X86_SIMD

// ---- dispatch --------------------------------------------------------------------

namespace {

// The widest row loops this process may run (the processor's level, capped
// by TSY_SIMD).
int Best() { return VectorLevelOf(g_engine.speed.simdLevel); }

// The row loops of every mode id, derived from the catalogue's row-loop column:
// kRows[level][mode][mask][keep], null for the modes merged pixel by pixel.
using ModeRows = std::array<std::array<NormalRowFn, 2>, 2>;
using LevelRows = std::array<ModeRows, kBlendModeCount>;

// A negative row id marks a mode with no row loop, so it gets null. Without x86 SIMD the AVX2 and
// AVX-512 branches are compiled out, and every level falls to the scalar loop.
template <int kLevel, int kRow, bool kMask, bool kKeep>
constexpr NormalRowFn RowAt() {
    if constexpr (kRow < 0) {
        return nullptr;
#ifdef TSY_HAVE_X86_SIMD
    } else if constexpr (kLevel == kNormalKernelAvx2) {
        return normal_avx2::Row<kRow, kMask, kKeep>;
    } else if constexpr (kLevel == kNormalKernelAvx512) {
        return normal_avx512::Row<kRow, kMask, kKeep>;
#endif
    } else {
        return BlendRowScalar<kRow, kMask, kKeep>;
    }
}

// Each mode reads its rowLoop id from the catalogue and fills the four combinations in
// [mask][keep] order, matching the indexing in SelectBlendRow.
template <int kLevel, int kMode>
constexpr ModeRows RowsOf() {
    constexpr int kRow = kBlendModes[kMode].rowLoop;
    return {{{RowAt<kLevel, kRow, false, false>(), RowAt<kLevel, kRow, false, true>()},
             {RowAt<kLevel, kRow, true, false>(), RowAt<kLevel, kRow, true, true>()}}};
}

// The pack expansion builds one ModeRows per mode id, from 0 to kBlendModeCount − 1, in order.
template <int kLevel, size_t... kModes>
constexpr LevelRows LevelOf(std::index_sequence<kModes...>) {
    return {{RowsOf<kLevel, static_cast<int>(kModes)>()...}};
}

// mergeKernelLevel indexes this array directly, so entry i must be built for level i.
constexpr std::array<LevelRows, 3> kRows = {
    LevelOf<kNormalKernelScalar>(std::make_index_sequence<kBlendModeCount>{}),
    LevelOf<kNormalKernelAvx2>(std::make_index_sequence<kBlendModeCount>{}),
    LevelOf<kNormalKernelAvx512>(std::make_index_sequence<kBlendModeCount>{}),
};

}  // namespace

// Mode ids outside the catalogue give null rather than an out-of-range read. The two bools index
// the inner arrays as 0 or 1.
NormalRowFn SelectBlendRow(int mode, bool useMask, bool keepDestAlpha) {
    if (mode < 0 || mode >= kBlendModeCount) return nullptr;
    return kRows[g_engine.speed.mergeKernelLevel][mode][useMask][keepDestAlpha];
}

// This is shorthand for mode id 0.
NormalRowFn SelectNormalRow(bool useMask, bool keepDestAlpha) { return SelectBlendRow(0, useMask, keepDestAlpha); }

// Every blended pixel in one call uses a single formula. Multiply is used for same-mode merges of
// the three smooth modes, Texturize2 for non-same-mode merges of the two texture-2 modes, and
// Reflect otherwise. Only the AVX2 and AVX-512 levels have alpha rows, so the scalar level, or a
// build without x86 SIMD, returns null.
AlphaRowFn SelectAlphaModeRow(int mode, bool sameModeMerge) {
    if (!IsAlphaMode(mode)) return nullptr;
    // The one formula the call's blended pixels use.
    const bool multiply = sameModeMerge && (mode == kModeAlphaSmooth2 || mode == kModeAlphaSmoothLum4 ||
                                            mode == kModeAlphaSmoothLum5);
    const bool texturize2 =
        !sameModeMerge && (mode == kModeAlphaShaderTexture2 || mode == kModeAlphaHighlightTexture2);
#ifdef TSY_HAVE_X86_SIMD
    const int level = g_engine.speed.mergeKernelLevel;
    if (level == kNormalKernelAvx512) {
        return multiply ? normal_avx512::AlphaRow<kModeMultiply>
                        : (texturize2 ? normal_avx512::AlphaRow<kModeTexturize2> : normal_avx512::AlphaRow<kModeReflect>);
    }
    if (level == kNormalKernelAvx2) {
        return multiply ? normal_avx2::AlphaRow<kModeMultiply>
                        : (texturize2 ? normal_avx2::AlphaRow<kModeTexturize2> : normal_avx2::AlphaRow<kModeReflect>);
    }
#endif
    (void)multiply, (void)texturize2;
    return nullptr;
}

int BestNormalKernel() { return Best(); }

// The requested level is clamped to [0, Best()], and the level actually stored is returned.
// Example: with Best() = 1, a request of 2 stores 1 and a request of −3 stores 0.
int SetNormalKernel(int level) {
    const int best = Best();
    g_engine.speed.mergeKernelLevel = level < 0 ? 0 : (level > best ? best : level);
    return g_engine.speed.mergeKernelLevel;
}

// A vector hook runs only when the exact level is requested and the processor supports it.
// Otherwise the scalar reference runs. Example: level 2 on a machine whose best is 1 takes the
// scalar loop, not AVX2.
void NormalKernelUnitAlpha(int level, const int32_t *a, float *out, int n) {
#ifdef TSY_HAVE_X86_SIMD
    if (level == kNormalKernelAvx2 && Best() >= level) return normal_avx2::UnitAlphaHook(a, out, n);
    if (level == kNormalKernelAvx512 && Best() >= level) return normal_avx512::UnitAlphaHook(a, out, n);
#endif
    (void)level;
    for (int i = 0; i < n; ++i) out[i] = UnitAlpha(static_cast<uint32_t>(a[i]));
}

void NormalKernelPremultiply(int level, const float *p, float *out, int n) {
#ifdef TSY_HAVE_X86_SIMD
    if (level == kNormalKernelAvx2 && Best() >= level) return normal_avx2::PremultiplyHook(p, out, n);
    if (level == kNormalKernelAvx512 && Best() >= level) return normal_avx512::PremultiplyHook(p, out, n);
#endif
    (void)level;
    // The multiply by kInv65280 happens in double, with a single rounding to float.
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(static_cast<double>(p[i]) * kInv65280);
}

void NormalKernelTruncScaled(int level, const float *q, float k, int32_t *out, int n) {
#ifdef TSY_HAVE_X86_SIMD
    if (level == kNormalKernelAvx2 && Best() >= level) return normal_avx2::TruncScaledHook(q, k, out, n);
    if (level == kNormalKernelAvx512 && Best() >= level) return normal_avx512::TruncScaledHook(q, k, out, n);
#endif
    (void)level;
    // The product is formed in double and then truncated toward zero when converted to int32.
    for (int i = 0; i < n; ++i) out[i] = static_cast<int32_t>(static_cast<double>(q[i]) * static_cast<double>(k));
}

void NormalKernelThird(int level, const int32_t *v, int32_t *out, int n) {
#ifdef TSY_HAVE_X86_SIMD
    if (level == kNormalKernelAvx2 && Best() >= level) return normal_avx2::ThirdHook(v, out, n);
    if (level == kNormalKernelAvx512 && Best() >= level) return normal_avx512::ThirdHook(v, out, n);
#endif
    (void)level;
    // Integer division, truncating toward zero.
    for (int i = 0; i < n; ++i) out[i] = v[i] / 3;
}
