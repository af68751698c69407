// The renderer's AVX2 steps: eight positions of a chunk at a time, the same
// tests and operations as the reference path in the same order.
#include "composite/render_avx2_p.h"

#if defined(__x86_64__)
namespace render_detail {

// List entry e (a plain layer; k its position) at the eight lanes i0..i0+7
// at columns cx[0..7] of row; lanes in `excluded` are left alone.
TSY_AVX2 void GroupStep(const DrawEntry &e, int k, const uint16_t *row, const int32_t *cx, bool consecutive,
                        ChunkAcc &A, int i0, int excluded) {
    __m256i r, g, b, a;
    LoadPixelsAt(row, cx, consecutive, r, g, b, a);
    const __m256i zero = _mm256_setzero_si256();
    __m256i active = _mm256_cmpgt_epi32(_mm256_set1_epi32(k + 1), LoadInts(A.start + i0));
    if (excluded != 0) {
        const __m256i bit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
        active =
            _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(excluded), bit), bit), active);
    }
    if (e.background) {
        a = _mm256_set1_epi32(65535);
    } else if (e.skippable && !e.stroke) {
        active = _mm256_andnot_si256(_mm256_cmpeq_epi32(a, zero), active);
    }
    if (_mm256_testz_si256(active, active)) return;
    if (e.opacity < 255) a = _mm256_srli_epi32(_mm256_mullo_epi32(a, _mm256_set1_epi32(e.opacity + 1)), 8);

    __m256i state = LoadInts(A.state + i0);
    const __m256 accA = _mm256_load_ps(A.a + i0);
    const __m256i empty =
        _mm256_or_si256(_mm256_cmpeq_epi32(state, zero),
                        _mm256_and_si256(_mm256_cmpeq_epi32(state, _mm256_set1_epi32(kStateBlended)),
                                         _mm256_castps_si256(_mm256_cmp_ps(accA, _mm256_setzero_ps(), _CMP_EQ_OQ))));
    const __m256i aZero = _mm256_cmpeq_epi32(a, zero);
    const __m256i activeEmpty = _mm256_and_si256(active, empty);
    const __m256i takeT = _mm256_andnot_si256(aZero, activeEmpty);
    const __m256i zeroT = _mm256_and_si256(aZero, activeEmpty);
    const __m256i filled = _mm256_andnot_si256(empty, active);
    const __m256i takeO =
        e.mode == kModeNormal ? _mm256_and_si256(filled, _mm256_cmpgt_epi32(a, _mm256_set1_epi32(65279))) : zero;
    const __m256i blend = _mm256_andnot_si256(takeO, filled);
    const __m256i take = _mm256_or_si256(takeT, takeO);

    if (!_mm256_testz_si256(blend, blend)) {
        const __m256 one = _mm256_set1_ps(1.0f);
        // The destination of each blending lane: a taken-over pixel or a
        // blended colour; groups of one kind convert only that kind.
        const __m256i takenI = _mm256_cmpeq_epi32(state, _mm256_set1_epi32(kStateTaken));
        const __m256 takenD = _mm256_castsi256_ps(takenI);
        const __m256i blendTaken = _mm256_and_si256(blend, takenI);
        const bool anyTaken = !_mm256_testz_si256(blendTaken, blendTaken);
        const bool allTaken = _mm256_testc_si256(takenI, blend) != 0;
        // A taken-over pixel reads as channel / 65280 and alpha / 65535,
        // without double precision (see exact_scale_simd_p.h).
        auto destination = [&](const float *blended, const int32_t *taken, bool alpha) TSY_AVX2 {
            if (!anyTaken) return _mm256_load_ps(blended);
            const __m256i t = LoadInts(taken);
            const __m256 fromTaken = alpha ? UnitAlpha8(t) : Over65280x8(_mm256_cvtepi32_ps(t));
            return allTaken ? fromTaken : _mm256_blendv_ps(_mm256_load_ps(blended), fromTaken, takenD);
        };
        const __m256 Da = destination(A.a + i0, A.s[3] + i0, true);
        const __m256 Sa = UnitAlpha8(a);
        const __m256 iSa = _mm256_sub_ps(one, Sa);
        const __m256 iDa = _mm256_sub_ps(one, Da);
        const __m256 Xa = ClampUnit8(_mm256_add_ps(_mm256_mul_ps(iDa, Sa), Da));
        const __m256 blendF = _mm256_castsi256_ps(blend);
        // Where every blending lane's Xa is exactly 1 (an opaque accumulator)
        // the quotient is Xca itself, as in Finish: no division.
        const int unitLanes = _mm256_movemask_ps(_mm256_cmp_ps(Xa, one, _CMP_EQ_OQ));
        const bool unitXa = ((unitLanes | ~_mm256_movemask_ps(blendF)) & 0xFF) == 0xFF;
        const __m256i src[3] = {r, g, b};
        for (int c = 0; c < 3; ++c) {
            const __m256 Dc = destination(A.c[c] + i0, A.s[c] + i0, false);
            const __m256 Dca = _mm256_mul_ps(Dc, Da);
            const __m256 Sca = Over65280x8(_mm256_mul_ps(_mm256_cvtepi32_ps(src[c]), Sa));
            __m256 Xca;
            if (e.mode == kModeMultiply) {
                Xca = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(Sca, Dca), _mm256_mul_ps(Sca, iDa)),
                                    _mm256_mul_ps(Dca, iSa));
            } else {
                Xca = _mm256_add_ps(Sca, _mm256_mul_ps(Dca, iSa));
            }
            const __m256 q = ClampUnit8(unitXa ? Xca : _mm256_div_ps(Xca, Xa));
            _mm256_store_ps(A.c[c] + i0, _mm256_blendv_ps(_mm256_load_ps(A.c[c] + i0), q, blendF));
        }
        _mm256_store_ps(A.a + i0, _mm256_blendv_ps(accA, Xa, blendF));
        state = Select(state, _mm256_set1_epi32(kStateBlended), blend);
    }
    if (!_mm256_testz_si256(take, take)) {
        StoreInts(A.s[0] + i0, Select(LoadInts(A.s[0] + i0), r, take));
        StoreInts(A.s[1] + i0, Select(LoadInts(A.s[1] + i0), g, take));
        StoreInts(A.s[2] + i0, Select(LoadInts(A.s[2] + i0), b, take));
        StoreInts(A.s[3] + i0, Select(LoadInts(A.s[3] + i0), Select(a, _mm256_set1_epi32(65535), takeO), take));
        state = Select(state, _mm256_set1_epi32(kStateTaken), take);
    }
    state = Select(state, zero, zeroT);
    StoreInts(A.state + i0, state);
}

// The eight pixels of `row` at columns cx[0..7] as two vectors of four 64-bit
// pixels (read in place when consecutive).
TSY_AVX2 inline void LoadPairsAt(const uint16_t *row, const int32_t *cx, bool consecutive, __m256i &v0, __m256i &v1) {
    if (consecutive) {
        const uint16_t *p = row + 4 * static_cast<ptrdiff_t>(cx[0]);
        v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 16));
        return;
    }
    alignas(32) uint16_t tmp[32];
    for (int l = 0; l < 8; ++l) std::memcpy(tmp + 4 * l, row + 4 * static_cast<ptrdiff_t>(cx[l]), 8);
    v0 = _mm256_load_si256(reinterpret_cast<const __m256i *>(tmp));
    v1 = _mm256_load_si256(reinterpret_cast<const __m256i *>(tmp + 16));
}

// Bit l set where the pixel of `row` at column cx[l] has alpha 65535.
TSY_AVX2 inline int OpaqueMask8(const uint16_t *row, const int32_t *cx, bool consecutive) {
    __m256i v0, v1;
    LoadPairsAt(row, cx, consecutive, v0, v1);
    const __m256i full = _mm256_set1_epi64x(65535);
    const int m0 = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_srli_epi64(v0, 48), full)));
    const int m1 = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_srli_epi64(v1, 48), full)));
    return m0 | (m1 << 4);
}

// Bit l set where the stroke changes the layer pixel at column cx[l]
// (PaintPixel true), for eight increasing columns.
TSY_AVX2 int PaintMask8(const RenderSetup &s, const RowSources &rs, const int32_t *cx, bool consecutive) {
    if (!s.paintSkippable) return 0xFF;
    if (rs.paint == nullptr || cx[0] >= s.paintColumns) return 0;
    if (cx[7] >= s.paintColumns) {
        int mask = 0;
        for (int l = 0; l < 8; ++l) {
            PixelRGBA p;
            if (PaintPixel(s, rs, cx[l], p)) mask |= 1 << l;
        }
        return mask;
    }
    __m256i v0, v1;
    LoadPairsAt(rs.paint, cx, consecutive, v0, v1);
    // (a x pre) >> 8 is 0 exactly when a x pre < 256.
    const __m256i pre = _mm256_set1_epi64x(s.paintPreFactor);
    const __m256i limit = _mm256_set1_epi64x(255);
    const int m0 = _mm256_movemask_pd(
        _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_mul_epu32(_mm256_srli_epi64(v0, 48), pre), limit)));
    const int m1 = _mm256_movemask_pd(
        _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_mul_epu32(_mm256_srli_epi64(v1, 48), pre), limit)));
    return m0 | (m1 << 4);
}

// Clears the accumulators of the first `lanes` (a multiple of 8) positions.
TSY_AVX2 void ClearLanes(ChunkAcc &A, int lanes) {
    const __m256i z = _mm256_setzero_si256();
    for (int i0 = 0; i0 < lanes; i0 += 8) {
        StoreInts(A.state + i0, z);
        for (int c = 0; c < 4; ++c) StoreInts(A.s[c] + i0, z);
        for (int c = 0; c < 3; ++c) _mm256_store_ps(A.c[c] + i0, _mm256_setzero_ps());
        _mm256_store_ps(A.a + i0, _mm256_setzero_ps());
    }
}

// AccumulatorResult for lanes i0..i0+7: trunc(colour x 65280) and trunc(alpha
// x 65535) of a blended lane in float only (exact_scale_simd_p.h), the pixel
// of a taken-over one, 0 for an empty one.
TSY_AVX2 inline void Results8(const ChunkAcc &A, int i0, __m256i ch[3], __m256i &A16) {
    const __m256i state = LoadInts(A.state + i0);
    const __m256i taken = _mm256_cmpeq_epi32(state, _mm256_set1_epi32(kStateTaken));
    const __m256i blended = _mm256_cmpeq_epi32(state, _mm256_set1_epi32(kStateBlended));
    for (int c = 0; c < 3; ++c) {
        ch[c] = _mm256_and_si256(taken, LoadInts(A.s[c] + i0));
        ch[c] = Select(ch[c], TruncScaled8(_mm256_load_ps(A.c[c] + i0), 65280.0f), blended);
    }
    A16 = _mm256_and_si256(taken, LoadInts(A.s[3] + i0));
    A16 = Select(A16, TruncScaled8(_mm256_load_ps(A.a + i0), 65535.0f), blended);
}

// Results8 stored as R, G, B, A per position to out[4 l].
TSY_AVX2 void StoreResults8(const ChunkAcc &A, int i0, uint32_t *out) {
    __m256i ch[3], A16;
    Results8(A, i0, ch, A16);
    alignas(32) int32_t v[4][8];
    for (int c = 0; c < 3; ++c) StoreInts(v[c], ch[c]);
    StoreInts(v[3], A16);
    for (int l = 0; l < 8; ++l)
        for (int c = 0; c < 4; ++c) out[4 * l + c] = static_cast<uint32_t>(v[c][l]);
}

// AccumulatorResult and FinishPixel for the eight increasing columns
// cx[0..7] at lanes i0..i0+7, writing 24 bytes to px.
TSY_AVX2 void Finish8(const RenderSetup &s, const RowSources &rs, const int32_t *cx, bool consecutive,
                      const ChunkAcc &A, int i0, uint8_t *px) {
    if (rs.trace != nullptr && cx[0] < s.traceColumns && cx[7] >= s.traceColumns) {
        // The trace image ends among these columns: one by one.
        for (int l = 0; l < 8; ++l) {
            uint32_t v[4];
            AccumulatorResult(LaneGet(A, i0 + l), v);
            FinishPixel(s, rs, cx[l], v, px + 3 * l);
        }
        return;
    }
    __m256i ch[3], A16;
    Results8(A, i0, ch, A16);

    if (rs.trace != nullptr && cx[0] < s.traceColumns) {
        __m256i t[4];
        LoadPixelsAt(rs.trace, cx, consecutive, t[0], t[1], t[2], t[3]);
        for (int c = 0; c < 3; ++c) ch[c] = _mm256_srli_epi32(_mm256_add_epi32(ch[c], t[c]), 1);
    }
    const __m256i cxv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(cx));
    const __m256i oddBit =
        _mm256_and_si256(_mm256_add_epi32(_mm256_srli_epi32(cxv, 5),
                                          _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(rs.cy) >> 5))),
                         _mm256_set1_epi32(1));
    const __m256i odd = _mm256_cmpeq_epi32(oddBit, _mm256_set1_epi32(1));
    const __m256i full = _mm256_set1_epi32(65535);
    const __m256i see = _mm256_cmpgt_epi32(full, A16);  // A below 65535
    if (!_mm256_testz_si256(see, see)) {
        const __m256i c = Select(full, _mm256_set1_epi32(static_cast<int32_t>(kCheckerDark)), odd);
        const __m256i k = _mm256_srli_epi32(_mm256_mullo_epi32(c, _mm256_sub_epi32(full, A16)), 8);
        for (int i = 0; i < 3; ++i) {
            const __m256i v =
                _mm256_srli_epi32(_mm256_add_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(A16, ch[i]), 8), k), 8);
            ch[i] = Select(ch[i], v, see);
        }
    }
    // Bytes: blue, green, red = channel >> 8, or the overlay mix.
    __m256i byte[3] = {_mm256_srli_epi32(ch[2], 8), _mm256_srli_epi32(ch[1], 8), _mm256_srli_epi32(ch[0], 8)};
    if (rs.mask != nullptr) {
        __m256i M;
        if (consecutive) {
            M = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(rs.mask + cx[0])));
        } else {
            alignas(32) int32_t m[8];
            for (int l = 0; l < 8; ++l) m[l] = rs.mask[cx[l]];
            M = LoadInts(m);
        }
        const __m256i under = _mm256_cmpgt_epi32(full, M);
        if (!_mm256_testz_si256(under, under)) {
            if (s.overlayHalf) M = _mm256_add_epi32(_mm256_srli_epi32(M, 1), _mm256_set1_epi32(32767));
            const __m256i w = _mm256_sub_epi32(full, M);
            const __m256i src[3] = {ch[2], ch[1], ch[0]};
            for (int i = 0; i < 3; ++i) {
                const __m256i col = Select(_mm256_set1_epi32(static_cast<int32_t>(s.overlayColour[0][i])),
                                           _mm256_set1_epi32(static_cast<int32_t>(s.overlayColour[1][i])), odd);
                const __m256i v =
                    _mm256_srli_epi32(_mm256_add_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(col, w), 8),
                                                       _mm256_srli_epi32(_mm256_mullo_epi32(M, src[i]), 8)),
                                      16);
                byte[i] = Select(byte[i], v, under);
            }
        }
    }
    const __m256i lowByte = _mm256_set1_epi32(0xFF);
    const __m256i word = _mm256_or_si256(_mm256_and_si256(byte[0], lowByte),
                                         _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(byte[1], lowByte), 8),
                                                         _mm256_slli_epi32(_mm256_and_si256(byte[2], lowByte), 16)));
    // Three bytes of each 32-bit word, packed: twelve bytes per 128-bit
    // half, written as eight and four so nothing past px[23] is touched.
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8,
                                          9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i packed = _mm256_shuffle_epi8(word, pack);
    const __m128i lo = _mm256_castsi256_si128(packed), hi = _mm256_extracti128_si256(packed, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(px), lo);
    const int32_t loTail = _mm_extract_epi32(lo, 2);
    std::memcpy(px + 8, &loTail, 4);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(px + 12), hi);
    const int32_t hiTail = _mm_extract_epi32(hi, 2);
    std::memcpy(px + 20, &hiTail, 4);
}

// CoverStart for the eight increasing columns cx[0..7].
TSY_AVX2 void CoverStart8(const RenderSetup &s, const RowSources &rs, const int32_t *cx, bool consecutive,
                          int32_t *start) {
    int found = 0;
    for (int l = 0; l < 8; ++l) start[l] = 0;
    for (int k = s.count - 1; k > 0; --k) {
        const DrawEntry &e = s.entries[k];
        const uint16_t *row = rs.layer[k];
        if (!e.canCover || row == nullptr || cx[0] >= e.columns) continue;
        if (cx[7] >= e.columns) {
            // The buffer ends among these columns: one by one.
            for (int l = 0; l < 8; ++l) start[l] = CoverStart(s, rs, cx[l]);
            return;
        }
        int cond = OpaqueMask8(row, cx, consecutive) & ~found;
        if (cond == 0) continue;
        if (e.stroke) cond &= ~PaintMask8(s, rs, cx, consecutive);
        for (int l = 0; l < 8; ++l)
            if ((cond >> l) & 1) start[l] = k;
        found |= cond;
        if (found == 0xFF) break;
    }
}

}  // namespace render_detail
#endif
