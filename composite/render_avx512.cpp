// The renderer's AVX-512 step: GroupStep for sixteen lanes.
#include "composite/render_avx2_p.h"

#if defined(__x86_64__)
namespace render_detail {

// GCC 12 takes the deliberately undefined pass-through operand inside the
// 512-bit intrinsics for an uninitialised variable.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Lanes 0..7 come from lo and lanes 8..15 from hi, so bit l of every 16-bit mask below stands for
// column cx[l].
TSY_AVX512 inline __m512i Join16(__m256i lo, __m256i hi) {
    return _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
}

// ClampUnit on sixteen floats.
TSY_AVX512 inline __m512 ClampUnit16(__m512 q) {
    q = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(q, _mm512_setzero_ps(), _CMP_GE_OQ), q);  // NaN, < 0 -> +0
    return _mm512_min_ps(q, _mm512_set1_ps(1.0f));
}

// GroupStep for the sixteen lanes i0..i0+15 at columns cx[0..15] (lanes in
// the 16-bit `excluded` left alone): the same tests and operations, with
// mask registers for the lane masks.
TSY_AVX512 void GroupStep16(const DrawEntry &e, int k, const uint16_t *row, const int32_t *cx, bool consecutive,
                            ChunkAcc &A, int i0, int excluded) {
    __m256i r0, g0, b0, a0, r1, g1, b1, a1;
    LoadPixelsAt(row, cx, consecutive, r0, g0, b0, a0);
    // The second group of eight starts at cx + 8 and reads in place under the same `consecutive`
    // flag as the first.
    LoadPixelsAt(row, cx + 8, consecutive, r1, g1, b1, a1);
    const __m512i r = Join16(r0, r1), g = Join16(g0, g1), b = Join16(b0, b1);
    __m512i a = Join16(a0, a1);
    const __m512i zero = _mm512_setzero_si512();
    // A lane takes part only when its start is at most k, since k + 1 > start. For example, start
    // 3 skips k = 2 and draws from k = 3 on, as the scalar loop starting at CoverStart does.
    __mmask16 active = _mm512_cmpgt_epi32_mask(_mm512_set1_epi32(k + 1), _mm512_load_si512(A.start + i0));
    active = static_cast<__mmask16>(active & ~excluded);
    if (e.background) {
        a = _mm512_set1_epi32(65535);
    } else if (e.skippable && !e.stroke) {
        active = static_cast<__mmask16>(active & _mm512_cmpneq_epi32_mask(a, zero));
    }
    // When no lane is left, every accumulator stays untouched.
    if (active == 0) return;
    // With opacity 128, a = 65535 becomes (65535 * 129) >> 8 = 33023. At 255 the factor 256 would
    // return a unchanged, which is why that case is skipped.
    if (e.opacity < 255) a = _mm512_srli_epi32(_mm512_mullo_epi32(a, _mm512_set1_epi32(e.opacity + 1)), 8);

    __m512i state = _mm512_load_si512(A.state + i0);
    const __m512 accA = _mm512_load_ps(A.a + i0);
    // These are the lanes that TakeOver treats as transparent: kEmpty, or kBlended with an
    // accumulated alpha of exactly 0.
    const __mmask16 empty = static_cast<__mmask16>(_mm512_cmpeq_epi32_mask(state, zero) |
                                                   (_mm512_cmpeq_epi32_mask(state, _mm512_set1_epi32(kStateBlended)) &
                                                    _mm512_cmp_ps_mask(accA, _mm512_setzero_ps(), _CMP_EQ_OQ)));
    const __mmask16 aZero = _mm512_cmpeq_epi32_mask(a, zero);
    const __mmask16 activeEmpty = static_cast<__mmask16>(active & empty);
    // Transparent lanes take over a non-zero source as it is; those under a zero alpha fall back
    // to empty through zeroT.
    const __mmask16 takeT = static_cast<__mmask16>(activeEmpty & ~aZero);
    const __mmask16 zeroT = static_cast<__mmask16>(activeEmpty & aZero);
    const __mmask16 filled = static_cast<__mmask16>(active & ~empty);
    // a > 65279 is the scalar a >= 65280 test of the opaque Normal shortcut.
    const __mmask16 takeO = e.mode == kModeNormal
                                ? static_cast<__mmask16>(filled & _mm512_cmpgt_epi32_mask(a, _mm512_set1_epi32(65279)))
                                : static_cast<__mmask16>(0);
    const __mmask16 blend = static_cast<__mmask16>(filled & ~takeO);
    const __mmask16 take = static_cast<__mmask16>(takeT | takeO);

    if (blend != 0) {
        const __m512 one = _mm512_set1_ps(1.0f);
        const __mmask16 taken = _mm512_cmpeq_epi32_mask(state, _mm512_set1_epi32(kStateTaken));
        const bool anyTaken = (blend & taken) != 0;
        // anyTaken and allTaken let the destination skip the conversion or the per-lane blend when
        // no lane, or every lane, holds a taken pixel.
        const bool allTaken = (blend & ~taken) == 0;
        // Lanes in kTaken read the taken pixel, with alpha / 65535 and channel / 65280, as
        // AccumulatorColour does. The others read the blended floats.
        auto destination = [&](const float *blended, const int32_t *takenPixel, bool alpha) TSY_AVX512 {
            if (!anyTaken) return _mm512_load_ps(blended);
            const __m512i t = _mm512_load_si512(takenPixel);
            const __m512 fromTaken =
                alpha ? exact_scale::UnitAlpha16(t) : exact_scale::Over65280x16(_mm512_cvtepi32_ps(t));
            return allTaken ? fromTaken : _mm512_mask_blend_ps(taken, _mm512_load_ps(blended), fromTaken);
        };
        const __m512 Da = destination(A.a + i0, A.s[3] + i0, true);
        const __m512 Sa = exact_scale::UnitAlpha16(a);
        const __m512 iSa = _mm512_sub_ps(one, Sa);
        const __m512 iDa = _mm512_sub_ps(one, Da);
        // Normal and Multiply share this alpha. It is clamped before use, as Finish clamps it.
        const __m512 Xa = ClampUnit16(_mm512_add_ps(_mm512_mul_ps(iDa, Sa), Da));
        // Lanes outside blend count as 1. Dividing by an Xa of exactly 1 is exact, so skipping the
        // division only when every blended lane has Xa = 1 matches the scalar per-lane choice.
        const bool unitXa = static_cast<__mmask16>(_mm512_cmp_ps_mask(Xa, one, _CMP_EQ_OQ) | ~blend) == 0xFFFF;
        const __m512i src[3] = {r, g, b};
        for (int c = 0; c < 3; ++c) {
            const __m512 Dc = destination(A.c[c] + i0, A.s[c] + i0, false);
            const __m512 Dca = _mm512_mul_ps(Dc, Da);
            const __m512 Sca = exact_scale::Over65280x16(_mm512_mul_ps(_mm512_cvtepi32_ps(src[c]), Sa));
            __m512 Xca;
            if (e.mode == kModeMultiply) {
                // The products are summed in BlendInto's order, so each lane rounds the same way
                // as the scalar code.
                Xca = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(Sca, Dca), _mm512_mul_ps(Sca, iDa)),
                                    _mm512_mul_ps(Dca, iSa));
            } else {
                Xca = _mm512_add_ps(Sca, _mm512_mul_ps(Dca, iSa));
            }
            _mm512_mask_store_ps(A.c[c] + i0, blend, ClampUnit16(unitXa ? Xca : _mm512_div_ps(Xca, Xa)));
        }
        _mm512_mask_store_ps(A.a + i0, blend, Xa);
        state = _mm512_mask_mov_epi32(state, blend, _mm512_set1_epi32(kStateBlended));
    }
    if (take != 0) {
        _mm512_mask_store_epi32(A.s[0] + i0, take, r);
        _mm512_mask_store_epi32(A.s[1] + i0, take, g);
        _mm512_mask_store_epi32(A.s[2] + i0, take, b);
        // Lanes on the opaque shortcut store alpha 65535; a = 65300, for example, is stored as
        // 65535. Lanes over a transparent accumulator store their own alpha.
        _mm512_mask_store_epi32(A.s[3] + i0, take, _mm512_mask_mov_epi32(a, takeO, _mm512_set1_epi32(65535)));
        state = _mm512_mask_mov_epi32(state, take, _mm512_set1_epi32(kStateTaken));
    }
    // zeroT lanes are in neither blend nor take, so it does not matter that this runs after those
    // two blocks.
    state = _mm512_mask_mov_epi32(state, zeroT, zero);
    // The full store rewrites inactive lanes with the same values that were loaded.
    _mm512_store_si512(A.state + i0, state);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace render_detail
#endif
