// Internals of the view renderer shared by its parts: the draw list and row
// sources (decided once per call and per row), the reference compositing of
// one position (CompositePosition, the plain path every vector step must
// match), and the chunk accumulators of the batched path with the vector
// steps' declarations. render.cpp is the driver; render_avx2.cpp and
// render_avx512.cpp hold the steps of each instruction level.
#pragma once
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "composite/blend_formulas.h"
#include "composite/composite_pixel.h"
#include "composite/merge_normal_kernel.h"
#include "core/engine_state.h"

#if defined(__x86_64__)
#define TSY_AVX2 __attribute__((target("avx2,fma")))
#define TSY_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx2,fma")))
#endif

namespace render_detail {

constexpr int kMaxEntries = kLayerCount - 1;  // slots 1..271
constexpr uint32_t kCheckerLight = 65535;
constexpr uint32_t kCheckerDark = 40959;  // 0x9FFF: byte 159 after the blend

// ---- Reference path: one canvas position, one layer after the other ----------

// One drawn layer, with what the per-pixel loop needs.
struct DrawEntry {
    const uint16_t *pixels;
    int32_t columns;  // readable columns: the buffer width (pixels beyond read as transparent)
    int32_t rows;     // readable rows
    int32_t stride;   // in 16-bit values
    int32_t mode;
    int32_t opacity;
    bool alphaMode;     // 28..49: the alpha-mode transform runs
    bool skippable;     // mode up to 27: a transparent pixel draws nothing
    bool background;    // slot 1, first in the list: drawn opaque, never masked
    bool stroke;        // the current layer while a stroke is shown
    bool maskedByNext;  // the next entry is a "Layer Mask"
    bool canCover;      // Normal at full opacity, unmasked: an opaque pixel hides all below
};

// Everything decided once per call.
struct RenderSetup {
    DrawEntry entries[kMaxEntries];
    int count;
    uint32_t alphaLayerOpacity;
    // The stroke in progress.
    const uint16_t *paint;
    int32_t paintColumns, paintRows, paintStride;
    uint32_t paintPreFactor;  // paint pre-opacity + 1
    bool paintSkippable;      // paint mode up to 27: a transparent paint pixel changes nothing
    CompositeOptions paintOptions;
    // The merge row loop of the paint mode (null when it has none, or for a
    // paint mode above 27) and its opacity factor: the batched path merges
    // the stroke into a copy of a whole run of layer pixels with it.
    NormalRowFn strokeRow;
    uint32_t paintOp1;
    // The trace image (null unless tracing is on).
    const uint16_t *trace;
    int32_t traceColumns, traceRows, traceStride;
    // The mask overlay (null unless displayed and active).
    const uint16_t *mask;
    int32_t canvasWidth, canvasHeight;
    bool overlayHalf;
    uint32_t overlayColour[2][3];  // [square parity][blue, green, red]
};

// The rows one canvas position reads, set once per output row.
struct RowSources {
    const uint16_t *layer[kMaxEntries];  // null when the row lies outside the buffer
    const uint16_t *paint;
    const uint16_t *trace;
    const uint16_t *mask;
    int32_t cy;
};

enum class AccState : uint8_t { kEmpty, kTaken, kBlended };

struct Accumulator {
    float c[3];      // unpremultiplied colour, valid when kBlended
    float a;         // alpha, valid when kBlended
    uint32_t s[4];   // the pixel taken over, valid when kTaken
    AccState state;  // which of the two holds the latest result
};

// clamp(q, 0, 1), a NaN becoming 0.
inline float ClampUnit(float q) {
    if (!(q >= 0.0f)) return 0.0f;
    return q > 1.0f ? 1.0f : q;
}


// The accumulator after a blend: clamp(Xa) and clamp(Xca / Xa). Division by
// an Xa of exactly 1 is left out (it is exact).
inline void Finish(Accumulator &acc, const float Xca[3], float Xa) {
    Xa = ClampUnit(Xa);
    if (Xa == 1.0f) {
        for (int c = 0; c < 3; ++c) acc.c[c] = ClampUnit(Xca[c]);
    } else {
        for (int c = 0; c < 3; ++c) acc.c[c] = ClampUnit(Xca[c] / Xa);
    }
    acc.a = Xa;
    acc.state = AccState::kBlended;
}

// The integer part of combining a source pixel (after mask, alpha-mode
// transform and opacity; bm the formula in use) with the accumulator: over a
// transparent accumulator the source is taken over as it is (or nothing
// remains, for the modes that need something beneath); an opaque Normal
// source replaces the accumulator, which becomes opaque. Returns false when
// the floating-point blend is needed.
inline bool TakeOver(Accumulator &acc, int32_t bm, int32_t r, int32_t g, int32_t b, uint32_t a) {
    if (acc.state == AccState::kEmpty || (acc.state == AccState::kBlended && acc.a == 0.0f)) {
        if (ClearsTransparentDest(bm) || a == 0) {
            acc.state = AccState::kEmpty;
            return true;
        }
        acc.s[0] = static_cast<uint32_t>(r);
        acc.s[1] = static_cast<uint32_t>(g);
        acc.s[2] = static_cast<uint32_t>(b);
        acc.s[3] = a;
        acc.state = AccState::kTaken;
        return true;
    }
    if (bm == kModeNormal && a >= 65280) {
        acc.s[0] = static_cast<uint32_t>(r);
        acc.s[1] = static_cast<uint32_t>(g);
        acc.s[2] = static_cast<uint32_t>(b);
        acc.s[3] = 65535;
        acc.state = AccState::kTaken;
        return true;
    }
    return false;
}

// The destination of a blend: the accumulator's colour and alpha, a pixel
// taken over being read as channel / 65280 and alpha / 65535.
inline float AccumulatorColour(const Accumulator &acc, float Dc[3]) {
    if (acc.state == AccState::kTaken) {
        for (int c = 0; c < 3; ++c) Dc[c] = static_cast<float>(static_cast<double>(acc.s[c]) * kInv65280);
        return UnitAlpha(acc.s[3]);
    }
    for (int c = 0; c < 3; ++c) Dc[c] = acc.c[c];
    return acc.a;
}

// The floating-point blend of a source over a non-transparent accumulator.
inline void BlendInto(Accumulator &acc, int32_t bm, int32_t r, int32_t g, int32_t b, uint32_t a) {
    float Dc[3];
    const float Da = AccumulatorColour(acc, Dc);
    const float Dca[3] = {Dc[0] * Da, Dc[1] * Da, Dc[2] * Da};
    float Xca[3];
    float Xa;
    if (a == 0 && UsesNormalFormula(bm)) {
        // Sa = 0 in the Normal formula: Sca = 0, so Xca = Dca and Xa = Da exactly.
        for (int c = 0; c < 3; ++c) Xca[c] = Dca[c];
        Xa = Da;
        Finish(acc, Xca, Xa);
        return;
    }
    const float Sa = UnitAlpha(a);
    const float Sca[3] = {Premultiply(r, Sa), Premultiply(g, Sa), Premultiply(b, Sa)};
    if (bm == kModeNormal) {
        const float iSa = 1.0f - Sa;
        Xa = (1.0f - Da) * Sa + Da;
        for (int c = 0; c < 3; ++c) Xca[c] = FNormal(Sca[c], Dca[c], iSa);
    } else if (bm == kModeMultiply) {
        const float iSa = 1.0f - Sa;
        const float iDa = 1.0f - Da;
        Xa = iDa * Sa + Da;
        for (int c = 0; c < 3; ++c) Xca[c] = FMultiply(Sca[c], Dca[c], iSa, iDa);
    } else {
        BlendPremultiplied(bm, r, g, b, Sa, Sca, Da, Dca, Xca, Xa);
    }
    Finish(acc, Xca, Xa);
}

inline void Combine(Accumulator &acc, int32_t bm, int32_t r, int32_t g, int32_t b, uint32_t a) {
    if (!TakeOver(acc, bm, r, g, b, a)) BlendInto(acc, bm, r, g, b, a);
}

inline void LoadPixel(const uint16_t *row, int32_t columns, int32_t cx, uint32_t &r, uint32_t &g, uint32_t &b,
                      uint32_t &a) {
    if (row != nullptr && cx < columns) {
        const uint16_t *p = row + 4 * static_cast<ptrdiff_t>(cx);
        r = p[0];
        g = p[1];
        b = p[2];
        a = p[3];
    } else {
        r = g = b = a = 0;
    }
}

// The paint pixel at cx with its alpha scaled by the pre-opacity; false when
// merging it would change nothing (transparent, of a mode up to 27).
inline bool PaintPixel(const RenderSetup &s, const RowSources &rs, int32_t cx, PixelRGBA &p) {
    LoadPixel(rs.paint, s.paintColumns, cx, p.r, p.g, p.b, p.a);
    p.a = (p.a * s.paintPreFactor) >> 8;
    return p.a != 0 || !s.paintSkippable;
}

// An opaque pixel of a plain Normal layer is taken over whatever lies beneath
// it (over a transparent accumulator as it is, over anything else by the
// opaque Normal shortcut, both giving the pixel with alpha 65535): the list
// position of the topmost such pixel at cx, where compositing can start.
inline int CoverStart(const RenderSetup &s, const RowSources &rs, int32_t cx) {
    for (int k = s.count - 1; k > 0; --k) {
        const DrawEntry &e = s.entries[k];
        if (e.canCover && rs.layer[k] != nullptr && cx < e.columns &&
            rs.layer[k][4 * static_cast<ptrdiff_t>(cx) + 3] == 65535) {
            PixelRGBA p;
            if (e.stroke && PaintPixel(s, rs, cx, p)) continue;
            return k;
        }
    }
    return 0;
}

// One source pixel ready to combine.
struct Source {
    int32_t r, g, b;
    uint32_t a;
    int32_t bm;  // the formula in use
};

// The integer part of drawing list entry k at cx: the layer pixel with the
// background rule, the stroke merged in, the layer mask, the alpha-mode
// transform and the opacity. False when the layer is skipped there.
inline bool LayerSource(const RenderSetup &s, const RowSources &rs, int k, int32_t cx, Source &out) {
    const DrawEntry &e = s.entries[k];
    uint32_t r, g, b, a;
    LoadPixel(rs.layer[k], e.columns, cx, r, g, b, a);
    if (e.background) {
        a = 65535;
    } else if (a == 0 && e.skippable && !e.stroke) {
        return false;
    }
    if (e.stroke) {
        // The stroke in progress, merged into this copy of the layer pixel
        // the way TSY_MergePixel merges it.
        PixelRGBA p;
        if (PaintPixel(s, rs, cx, p)) {
            PixelRGBA d{r, g, b, a};
            if (CompositePixel(p, d, nullptr, s.paintOptions)) {
                r = d.r;
                g = d.g;
                b = d.b;
                a = d.a;
            }
        }
    }
    if (e.maskedByNext && !e.background) {
        uint32_t mr, mg, mb, ma;
        LoadPixel(rs.layer[k + 1], s.entries[k + 1].columns, cx, mr, mg, mb, ma);
        if (ma > 0) a = (((mr + mg + mb) / 3u) * a) >> 16;
    }
    out.r = static_cast<int32_t>(r);
    out.g = static_cast<int32_t>(g);
    out.b = static_cast<int32_t>(b);
    out.bm = e.mode;
    if (e.alphaMode) {
        const AlphaTransformed t = ApplyAlphaTransform(e.mode, out.r, out.g, out.b, a, s.alphaLayerOpacity, false);
        out.r = t.r;
        out.g = t.g;
        out.b = t.b;
        a = t.a;
        out.bm = t.bm;
    }
    out.a = ScaleByOpacity(a, e.opacity);
    return true;
}

// The 16-bit result of an accumulator.
inline void AccumulatorResult(const Accumulator &acc, uint32_t out[4]) {
    switch (acc.state) {
        default:  // kEmpty: nothing drawn
            out[0] = out[1] = out[2] = out[3] = 0;
            break;
        case AccState::kTaken:
            for (int c = 0; c < 4; ++c) out[c] = acc.s[c];
            break;
        case AccState::kBlended:
            for (int c = 0; c < 3; ++c) out[c] = static_cast<uint32_t>(static_cast<double>(acc.c[c]) * 65280.0);
            out[3] = static_cast<uint32_t>(static_cast<double>(acc.a) * 65535.0);
            break;
    }
}

// Composites the draw list at canvas column cx of the row set up in rs, one
// layer after the other; out receives the 16-bit result (R, G, B, A). This is
// the reference the batched path below must match.
inline void CompositePosition(const RenderSetup &s, const RowSources &rs, int32_t cx, uint32_t out[4]) {
    Accumulator acc;
    acc.a = 0.0f;
    acc.state = AccState::kEmpty;
    for (int k = CoverStart(s, rs, cx); k < s.count; ++k) {
        Source src;
        if (LayerSource(s, rs, k, cx, src)) Combine(acc, src.bm, src.r, src.g, src.b, src.a);
    }
    AccumulatorResult(acc, out);
}

// Trace mix, checkerboard and mask overlay at canvas position (cx, rs.cy);
// writes blue, green, red. All unsigned 32-bit arithmetic.
inline void FinishPixel(const RenderSetup &s, const RowSources &rs, int32_t cx, const uint32_t in[4], uint8_t *px) {
    uint32_t R = in[0], G = in[1], B = in[2];
    const uint32_t A = in[3];
    if (rs.trace != nullptr && cx < s.traceColumns) {
        const uint16_t *t = rs.trace + 4 * static_cast<ptrdiff_t>(cx);
        R = (R + t[0]) >> 1;
        G = (G + t[1]) >> 1;
        B = (B + t[2]) >> 1;
    }
    const uint32_t odd = ((static_cast<uint32_t>(cx) >> 5) + (static_cast<uint32_t>(rs.cy) >> 5)) & 1u;
    if (A < 65535) {
        const uint32_t c = odd ? kCheckerDark : kCheckerLight;
        const uint32_t k = (c * (65535u - A)) >> 8;
        R = (((A * R) >> 8) + k) >> 8;
        G = (((A * G) >> 8) + k) >> 8;
        B = (((A * B) >> 8) + k) >> 8;
    }
    if (rs.mask != nullptr) {
        uint32_t M = rs.mask[cx];
        if (M < 65535) {
            if (s.overlayHalf) M = (M >> 1) + 32767;
            const uint32_t w = 65535u - M;
            const uint32_t *col = s.overlayColour[odd];
            px[0] = static_cast<uint8_t>((((col[0] * w) >> 8) + ((M * B) >> 8)) >> 16);
            px[1] = static_cast<uint8_t>((((col[1] * w) >> 8) + ((M * G) >> 8)) >> 16);
            px[2] = static_cast<uint8_t>((((col[2] * w) >> 8) + ((M * R) >> 8)) >> 16);
            return;
        }
    }
    px[0] = static_cast<uint8_t>(B >> 8);
    px[1] = static_cast<uint8_t>(G >> 8);
    px[2] = static_cast<uint8_t>(R >> 8);
}

inline void RenderPosition(const RenderSetup &s, const RowSources &rs, int32_t cx, uint8_t *px) {
    uint32_t v[4];
    CompositePosition(s, rs, cx, v);
    FinishPixel(s, rs, cx, v, px);
}

// ---- Batched path ----------------------------------------------------------
// The same compositing for up to kChunk canvas positions of one row at a time,
// one layer after the other across the positions, with the accumulators held
// lane by lane. For plain layers (no stroke pixel to merge, no layer mask, no
// alpha-mode transform, the Normal or the Multiply formula), eight positions
// (AVX2) or sixteen (AVX-512) go through each step together: the integer tests
// become lane masks and the blend runs the operations of BlendInto in the same
// order (IEEE single products, sums and quotients give the same bits in a
// vector lane as in a scalar register). The scalar code's double-precision
// scalings (x 1/65535, x 1/65280, the final truncations) are replaced by the
// float-only steps of exact_scale_simd_p.h, which give the same bits.
// Everything else goes position by position through the functions above.

constexpr int kChunk = 64;
constexpr int32_t kStateEmpty = 0, kStateTaken = 1, kStateBlended = 2;

struct ChunkAcc {
    alignas(64) int32_t state[kChunk];
    alignas(64) int32_t s[4][kChunk];
    alignas(64) float c[3][kChunk];
    alignas(64) float a[kChunk];
    alignas(64) int32_t start[kChunk];  // the first list entry drawn at each position
};

inline Accumulator LaneGet(const ChunkAcc &A, int i) {
    Accumulator acc;
    acc.state = A.state[i] == kStateTaken ? AccState::kTaken
                                          : (A.state[i] == kStateBlended ? AccState::kBlended : AccState::kEmpty);
    for (int c = 0; c < 4; ++c) acc.s[c] = static_cast<uint32_t>(A.s[c][i]);
    for (int c = 0; c < 3; ++c) acc.c[c] = A.c[c][i];
    acc.a = A.a[i];
    return acc;
}

inline void LaneSet(ChunkAcc &A, int i, const Accumulator &acc) {
    A.state[i] =
        acc.state == AccState::kTaken ? kStateTaken : (acc.state == AccState::kBlended ? kStateBlended : kStateEmpty);
    for (int c = 0; c < 4; ++c) A.s[c][i] = static_cast<int32_t>(acc.s[c]);
    for (int c = 0; c < 3; ++c) A.c[c][i] = acc.c[c];
    A.a[i] = acc.a;
}

// List entry k at lane i, position by position.
inline void LaneStep(const RenderSetup &s, const RowSources &rs, int k, int32_t cx, ChunkAcc &A, int i) {
    Source src;
    if (!LayerSource(s, rs, k, cx, src)) return;
    Accumulator acc = LaneGet(A, i);
    Combine(acc, src.bm, src.r, src.g, src.b, src.a);
    LaneSet(A, i, acc);
}

#if defined(__x86_64__)
// ---- Vector steps (render_avx2.cpp, render_avx512.cpp) ------------------------
// The first entry drawn at each of eight positions (CoverStart per lane).
TSY_AVX2 void CoverStart8(const RenderSetup &s, const RowSources &rs, const int32_t *cx, bool consecutive,
                          int32_t *start);
// Bit l set where the stroke changes the layer pixel at column cx[l].
TSY_AVX2 int PaintMask8(const RenderSetup &s, const RowSources &rs, const int32_t *cx, bool consecutive);
// Empties the accumulators of lanes 0..lanes-1 (a multiple of eight).
TSY_AVX2 void ClearLanes(ChunkAcc &A, int lanes);
// Finishes eight positions into blue, green, red bytes.
TSY_AVX2 void Finish8(const RenderSetup &s, const RowSources &rs, const int32_t *cx, bool consecutive,
                      const ChunkAcc &A, int i0, uint8_t *px);
// The 16-bit results of eight lanes (tests).
TSY_AVX2 void StoreResults8(const ChunkAcc &A, int i0, uint32_t *out);
// A plain layer at eight lanes (AVX2) or sixteen (AVX-512); lanes in
// `excluded` are left alone.
TSY_AVX2 void GroupStep(const DrawEntry &e, int k, const uint16_t *row, const int32_t *cx, bool consecutive,
                        ChunkAcc &A, int i0, int excluded);
TSY_AVX512 void GroupStep16(const DrawEntry &e, int k, const uint16_t *row, const int32_t *cx, bool consecutive,
                            ChunkAcc &A, int i0, int excluded);
#else
inline void CoverStart8(const RenderSetup &, const RowSources &, const int32_t *, bool, int32_t *) {}
inline int PaintMask8(const RenderSetup &, const RowSources &, const int32_t *, bool) { return 0xFF; }
inline void ClearLanes(ChunkAcc &, int) {}
inline void Finish8(const RenderSetup &, const RowSources &, const int32_t *, bool, const ChunkAcc &, int, uint8_t *) {}
inline void StoreResults8(const ChunkAcc &, int, uint32_t *) {}
inline void GroupStep(const DrawEntry &, int, const uint16_t *, const int32_t *, bool, ChunkAcc &, int, int) {}
inline void GroupStep16(const DrawEntry &, int, const uint16_t *, const int32_t *, bool, ChunkAcc &, int, int) {}
#endif

}  // namespace render_detail
