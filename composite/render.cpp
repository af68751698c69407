// The view renderer. One pass per output pixel: for each canvas position the
// draw list is walked bottom to top into a small accumulator, then the trace
// image, the checkerboard and the mask overlay finish the pixel, which is
// written as blue, green, red bytes. Nothing is allocated; everything that
// does not depend on the pixel (the draw list, the stroke's options, the zoom
// path) is decided once per call, and the row pointers once per output row.
// The walk starts at the topmost opaque pixel of a plain Normal layer, since
// that pixel replaces whatever lies beneath it.
//
// CompositePosition (render_p.h) is the plain reference: one position, one
// layer after the other. RenderChunk gives the same bytes for 64 positions of a row at a time,
// layer by layer across the positions, eight positions per AVX2 step or
// sixteen per AVX-512 step for the common layers (render_avx2.cpp,
// render_avx512.cpp; see "Batched path" in render_p.h);
// the stroke in progress is merged into a copy of the layer's run by the merge
// row loop first. Tests compare every vector level with the reference.
//
// Arithmetic: each layer is combined the way CompositePixel combines a source
// with a destination (see composite_pixel.h for the fixed-point rules), except
// that the destination is the accumulator, which stays in floating point
// between layers:
// - a blend leaves the accumulator at the clamped Xca / Xa per channel and the
//   clamped Xa, never reduced to 16 bits or to the 65280 ceiling in between;
// - a pixel taken over unblended (over a transparent accumulator, or an opaque
//   Normal source) is kept as its 16-bit values; a later blend reads it as
//   channel / 65280 and alpha / 65535 (the Normal shortcut counts as 65535);
// - the transparent-destination test looks at the formula after the alpha-mode
//   transform, and a source whose alpha ends at 0 is still blended over a
//   non-transparent accumulator (with Sa = 0).
// The 16-bit result of a position is the taken-over pixel, or trunc(colour x
// 65280) and trunc(alpha x 65535) after a blend, or 0 when nothing was drawn.
#include "composite/render.h"

#include <omp.h>

#include <cstddef>
#include <cstring>

#include "composite/render_p.h"
#include "core/engine_state.h"

namespace {

using namespace render_detail;

// Frames with fewer rows or pixels than this are rendered on the calling thread.
constexpr int32_t kParallelMinRows = 64;
constexpr int64_t kParallelMinPixels = 1 << 16;


// An entry the vector step handles: no layer mask, no alpha-mode transform,
// the Normal formula (any id that uses it) or Multiply.
inline bool VectorEntry(const DrawEntry &e) {
    return !e.maskedByNext && !e.alphaMode && (UsesNormalFormula(e.mode) || e.mode == kModeMultiply);
}

// Lane indexes 0..kChunk-1: the columns of a run copied into a buffer.
constexpr struct LaneIndex {
    int32_t v[kChunk];
} kLaneIndexTable = [] {
    LaneIndex t{};
    for (int i = 0; i < kChunk; ++i) t.v[i] = i;
    return t;
}();
const int32_t *const kLaneIndex = kLaneIndexTable.v;

// The pixels of list entry e (the current layer while the stroke is shown) at
// columns cx[0..n-1] of row with the stroke merged in, as LayerSource has them
// before the layer mask: merged[4 i] holds column cx[i]. paint is scratch.
void StrokeRun(const RenderSetup &s, const RowSources &rs, const DrawEntry &e, const uint16_t *row, const int32_t *cx,
               bool consecutive, int n, uint16_t *merged, uint16_t *paint) {
    if (consecutive) {
        std::memcpy(merged, row + 4 * static_cast<ptrdiff_t>(cx[0]), 8 * static_cast<size_t>(n));
    } else {
        for (int i = 0; i < n; ++i) std::memcpy(merged + 4 * i, row + 4 * static_cast<ptrdiff_t>(cx[i]), 8);
    }
    if (e.background)
        for (int i = 0; i < n; ++i) merged[4 * i + 3] = 65535;
    if (s.paintPreFactor == 256u && rs.paint != nullptr && cx[n - 1] < s.paintColumns) {
        // A full pre-opacity leaves the paint pixels as they are: read in
        // place, or gathered as they are.
        const uint16_t *src = rs.paint + 4 * static_cast<ptrdiff_t>(cx[0]);
        if (!consecutive) {
            for (int i = 0; i < n; ++i) std::memcpy(paint + 4 * i, rs.paint + 4 * static_cast<ptrdiff_t>(cx[i]), 8);
            src = paint;
        }
        s.strokeRow(src, nullptr, merged, n, 256u, s.paintOp1);
        return;
    }
    // The paint pixels with the pre-opacity applied, transparent where the
    // paint buffer has none.
    for (int i = 0; i < n; ++i) {
        PixelRGBA p;
        LoadPixel(rs.paint, s.paintColumns, cx[i], p.r, p.g, p.b, p.a);
        paint[4 * i] = static_cast<uint16_t>(p.r);
        paint[4 * i + 1] = static_cast<uint16_t>(p.g);
        paint[4 * i + 2] = static_cast<uint16_t>(p.b);
        paint[4 * i + 3] = static_cast<uint16_t>((p.a * s.paintPreFactor) >> 8);
    }
    s.strokeRow(paint, nullptr, merged, n, 256u, s.paintOp1);
}

// Composites and finishes the n <= kChunk canvas columns cx of the row set up
// in rs, writing blue, green, red to px[3 i]; or, when out16 is given (tests),
// writes the 16-bit composite R, G, B, A to out16[4 i] instead of finishing.
void RenderChunk(const RenderSetup &s, const RowSources &rs, const int32_t *cx, int n, uint8_t *px,
                 uint32_t *out16 = nullptr) {
    if (!g_engine.speed.renderBatched) {
        for (int i = 0; i < n; ++i) {
            if (out16 != nullptr) {
                CompositePosition(s, rs, cx[i], out16 + 4 * i);
            } else {
                RenderPosition(s, rs, cx[i], px + 3 * i);
            }
        }
        return;
    }
    ChunkAcc A;
    // The columns always increase; consecutive ones are read in place.
    const bool consecutive = n > 0 && cx[n - 1] - cx[0] == n - 1;
    const int level = g_engine.speed.renderLevel;
    const bool vector = level >= kRenderVectorAvx2;
    const bool wide = level >= kRenderVectorAvx512;
    const int groups = vector ? n / 8 : 0;
    for (int i0 = 0; i0 < groups * 8; i0 += 8) CoverStart8(s, rs, cx + i0, consecutive, A.start + i0);
    for (int i = groups * 8; i < n; ++i) A.start[i] = CoverStart(s, rs, cx[i]);
    int first = s.count;
    ClearLanes(A, groups * 8);
    for (int i = 0; i < groups * 8 && first > 0; ++i)
        if (A.start[i] < first) first = A.start[i];
    for (int i = groups * 8; i < n; ++i) {
        A.state[i] = kStateEmpty;
        A.a[i] = 0.0f;
        for (int c = 0; c < 4; ++c) A.s[c][i] = 0;
        for (int c = 0; c < 3; ++c) A.c[c][i] = 0.0f;
        if (A.start[i] < first) first = A.start[i];
    }
    for (int k = first; k < s.count; ++k) {
        const DrawEntry &e = s.entries[k];
        const uint16_t *row = rs.layer[k];
        int vectorLanes = 0;
        if (groups > 0 && e.stroke && s.strokeRow != nullptr && VectorEntry(e) && row != nullptr &&
            cx[n - 1] < e.columns) {
            // The stroke merged into a copy of the layer pixels by the merge
            // row loop (the same bits as merging pixel by pixel), then the copy
            // drawn as a plain layer.
            vectorLanes = groups * 8;
            alignas(64) uint16_t merged[4 * kChunk];
            alignas(64) uint16_t paint[4 * kChunk];
            StrokeRun(s, rs, e, row, cx, consecutive, vectorLanes, merged, paint);
            DrawEntry plain = e;
            plain.background = false;  // the copy carries the background's alpha already
            int i0 = 0;
            if (wide)
                for (; i0 + 16 <= vectorLanes; i0 += 16) GroupStep16(plain, k, merged, kLaneIndex + i0, true, A, i0, 0);
            for (; i0 < vectorLanes; i0 += 8) GroupStep(plain, k, merged, kLaneIndex + i0, true, A, i0, 0);
        } else if (groups > 0 && VectorEntry(e) && row != nullptr && cx[n - 1] < e.columns &&
                   (!e.stroke || (rs.paint != nullptr && cx[n - 1] < s.paintColumns))) {
            vectorLanes = groups * 8;
            for (int i0 = 0; i0 < vectorLanes;) {
                const int step = wide && i0 + 16 <= vectorLanes ? 16 : 8;
                // Positions where the stroke changes the layer pixel go one by one.
                int excluded = 0;
                if (e.stroke) {
                    excluded = PaintMask8(s, rs, cx + i0, consecutive);
                    if (step == 16) excluded |= PaintMask8(s, rs, cx + i0 + 8, consecutive) << 8;
                }
                if (step == 16) {
                    GroupStep16(e, k, row, cx + i0, consecutive, A, i0, excluded);
                } else {
                    GroupStep(e, k, row, cx + i0, consecutive, A, i0, excluded);
                }
                for (int l = 0; excluded != 0 && l < step; ++l)
                    if ((excluded >> l) & 1 && k >= A.start[i0 + l]) LaneStep(s, rs, k, cx[i0 + l], A, i0 + l);
                i0 += step;
            }
        }
        for (int i = vectorLanes; i < n; ++i)
            if (k >= A.start[i]) LaneStep(s, rs, k, cx[i], A, i);
    }
    if (out16 != nullptr) {
        for (int i0 = 0; i0 < groups * 8; i0 += 8) StoreResults8(A, i0, out16 + 4 * i0);
        for (int i = groups * 8; i < n; ++i) AccumulatorResult(LaneGet(A, i), out16 + 4 * i);
        return;
    }
    for (int i0 = 0; i0 < groups * 8; i0 += 8) Finish8(s, rs, cx + i0, consecutive, A, i0, px + 3 * i0);
    for (int i = groups * 8; i < n; ++i) {
        uint32_t v[4];
        AccumulatorResult(LaneGet(A, i), v);
        FinishPixel(s, rs, cx[i], v, px + 3 * i);
    }
}

// Points the row sources at canvas row cy (layers, paint, trace) and mask row
// maskRow.
void SetRow(const RenderSetup &s, RowSources &rs, int32_t cy, int32_t maskRow) {
    rs.cy = cy;
    for (int k = 0; k < s.count; ++k) {
        const DrawEntry &e = s.entries[k];
        rs.layer[k] = cy < e.rows ? e.pixels + static_cast<ptrdiff_t>(cy) * e.stride : nullptr;
    }
    rs.paint = s.paint != nullptr && cy < s.paintRows ? s.paint + static_cast<ptrdiff_t>(cy) * s.paintStride : nullptr;
    rs.trace = s.trace != nullptr && cy < s.traceRows ? s.trace + static_cast<ptrdiff_t>(cy) * s.traceStride : nullptr;
    rs.mask = s.mask != nullptr ? s.mask + static_cast<ptrdiff_t>(maskRow) * s.canvasWidth : nullptr;
}

// The readable extent of a buffer: rows and columns that exist, with a stride
// too short for the width limiting the columns.
void BufferExtent(const LayerSlot &slot, int32_t &columns, int32_t &rows) {
    columns = slot.width < 0 ? 0 : slot.width;
    if (slot.stride / 4 < columns) columns = slot.stride < 0 ? 0 : slot.stride / 4;
    rows = slot.height < 0 ? 0 : slot.height;
}

bool BuildSetup(RenderSetup &s) {
    const LayerSlot *current = g_engine.currentSlot;
    if (current == nullptr || current->pixels == nullptr) return false;
    const bool strokeExists = g_engine.paintLayer.pixels != nullptr;

    s.count = 0;
    s.alphaLayerOpacity = g_engine.alphaLayerOpacity;
    bool strokeShown = false;
    for (int slot = 1; slot < kLayerCount; ++slot) {
        const LayerSlot &L = g_engine.layers[slot];
        if (L.pixels == nullptr || !L.visible || L.blendMode == kModeTexturize3) continue;
        DrawEntry &e = s.entries[s.count];
        e.pixels = L.pixels;
        BufferExtent(L, e.columns, e.rows);
        e.stride = L.stride;
        e.mode = L.blendMode;
        e.opacity = L.opacity;
        e.alphaMode = IsAlphaMode(L.blendMode);
        e.skippable = SkipsTransparentSource(L.blendMode);
        e.background = slot == kBackgroundSlot;
        e.stroke = strokeExists && &L == current;
        e.maskedByNext = false;
        if (s.count > 0 && L.blendMode == kModeLayerMask) {
            s.entries[s.count - 1].maskedByNext = true;
            s.entries[s.count - 1].canCover = false;
        }
        e.canCover = e.mode == kModeNormal && e.opacity >= 255;
        strokeShown = strokeShown || e.stroke;
        ++s.count;
    }

    s.paint = nullptr;
    if (strokeShown) {
        const LayerSlot &P = g_engine.paintLayer;
        s.paint = P.pixels;
        BufferExtent(P, s.paintColumns, s.paintRows);
        s.paintStride = P.stride;
        const uint32_t pre = P.preOpacity > 255 ? 255u : P.preOpacity;
        s.paintPreFactor = pre + 1u;
        s.paintSkippable = SkipsTransparentSource(P.blendMode);
        const bool keepAlpha = current->alphaLocked != 0 || g_engine.tool.alphaLocked != 0;
        s.paintOptions = MakeCompositeOptions(P.blendMode, 255, P.opacity, keepAlpha, false, false);
        // The row loop applies the source alpha's pre-opacity (given as 256:
        // the copy of the paint pixels carries it already) and the opacity the
        // way CompositePixel does; its transparent-destination test is on the
        // formula, which for these modes is the paint mode itself.
        s.strokeRow = s.paintSkippable ? SelectBlendRow(P.blendMode, false, keepAlpha) : nullptr;
        s.paintOp1 = s.paintOptions.opacity >= 255 ? 256u : static_cast<uint32_t>(s.paintOptions.opacity) + 1u;
    }

    s.trace = nullptr;
    const LayerSlot *trace = g_engine.traceSlot;
    if (g_engine.tool.tracingMode && trace != nullptr && trace->pixels != nullptr) {
        s.trace = trace->pixels;
        BufferExtent(*trace, s.traceColumns, s.traceRows);
        s.traceStride = trace->stride;
    }

    s.canvasWidth = g_engine.canvasWidth;
    s.canvasHeight = g_engine.canvasHeight;
    s.mask = g_engine.maskDisplayed && g_engine.maskActive ? g_engine.mask : nullptr;
    s.overlayHalf = g_engine.maskOverlayFullStrength == 0;
    for (int c = 0; c < 3; ++c) {
        // Blue first: the output order.
        s.overlayColour[1][c] = static_cast<uint32_t>(g_engine.maskOverlayColour1[2 - c]);
        s.overlayColour[0][c] = static_cast<uint32_t>(g_engine.maskOverlayColour2[2 - c]);
    }
    return true;
}

enum class ZoomPath { kActual, kMagnify, kReduce };

// The output frame of one call.
struct Frame {
    uint8_t *out;
    ptrdiff_t stride;
    int32_t x, y, w, h;  // the clipped canvas rectangle
    int32_t cols, rows;  // output pixels written
    ZoomPath path;
    int32_t n;  // magnification
    double s;   // reduction: canvas pixels per output pixel
};

inline uint8_t *OutputRow(const Frame &f, int32_t j) { return f.out + static_cast<ptrdiff_t>(j) * f.stride; }

void RenderRowsActual(const RenderSetup &s, const Frame &f, int32_t j0, int32_t j1) {
    RowSources rs;
    int32_t cx[kChunk];
    for (int32_t j = j0; j < j1; ++j) {
        SetRow(s, rs, f.y + j, f.y + j);
        uint8_t *row = OutputRow(f, j);
        for (int32_t i0 = 0; i0 < f.cols; i0 += kChunk) {
            const int n = f.cols - i0 < kChunk ? f.cols - i0 : kChunk;
            for (int i = 0; i < n; ++i) cx[i] = f.x + i0 + i;
            RenderChunk(s, rs, cx, n, row + static_cast<ptrdiff_t>(i0) * 3);
        }
    }
}

void RenderRowsMagnify(const RenderSetup &s, const Frame &f, int32_t j0, int32_t j1) {
    RowSources rs;
    const int32_t n = f.n;
    const size_t rowBytes = static_cast<size_t>(f.cols) * 3u;
    // Canvas columns shown (the last one possibly in part).
    const int32_t canvasCols = static_cast<int32_t>((static_cast<int64_t>(f.cols) + n - 1) / n);
    // Output rows showing the same canvas row are byte-for-byte equal: copy
    // them, unless the host's rows overlap.
    const bool copyRows = (f.stride < 0 ? -f.stride : f.stride) >= static_cast<ptrdiff_t>(rowBytes);
    int32_t cx[kChunk];
    uint8_t px[3 * kChunk];
    for (int32_t j = j0; j < j1; ++j) {
        uint8_t *row = OutputRow(f, j);
        if (copyRows && j > j0 && j / n == (j - 1) / n) {
            std::memcpy(row, OutputRow(f, j - 1), rowBytes);
            continue;
        }
        const int32_t cy = f.y + j / n;
        SetRow(s, rs, cy, cy);
        // Each canvas pixel once, repeated n times across (the last one as
        // often as the column limit allows).
        for (int32_t c0 = 0; c0 < canvasCols; c0 += kChunk) {
            const int m = canvasCols - c0 < kChunk ? canvasCols - c0 : kChunk;
            for (int i = 0; i < m; ++i) cx[i] = f.x + c0 + i;
            RenderChunk(s, rs, cx, m, px);
            for (int i = 0; i < m; ++i) {
                const int64_t o0 = static_cast<int64_t>(c0 + i) * n;
                const int64_t reps = f.cols - o0 < n ? f.cols - o0 : n;
                uint8_t *o = row + o0 * 3;
                for (int64_t r = 0; r < reps; ++r, o += 3) {
                    o[0] = px[3 * i];
                    o[1] = px[3 * i + 1];
                    o[2] = px[3 * i + 2];
                }
            }
        }
    }
}

// One step of the reduction stepping: the accumulator advances by s and the
// integer part is the number of canvas pixels to step.
inline int32_t StepReduction(double &acc, double s) {
    acc += s;
    const int32_t step = static_cast<int32_t>(acc);
    acc -= step;
    return step;
}

static_assert(8192 % kChunk == 0, "the column table holds whole chunks");

void RenderRowsReduce(const RenderSetup &s, const Frame &f, int32_t j0, int32_t j1) {
    RowSources rs;
    // Replay the row stepping up to the first row of this block, so every
    // block of rows samples exactly the rows a single pass would.
    double rowAcc = 0.0;
    int32_t Y = 0;
    for (int32_t j = 0; j < j0; ++j) Y += StepReduction(rowAcc, f.s);
    const int32_t lastX = f.x + f.w - 1, lastY = f.y + f.h - 1;
    // Every row steps through the same columns: the first kColumnTable of
    // them are stepped once here, the rest (very wide views) row by row from
    // the state the table ends with.
    constexpr int32_t kColumnTable = 8192;
    int32_t table[kColumnTable];
    const int32_t tabled = f.cols < kColumnTable ? f.cols : kColumnTable;
    double tableAcc = 0.0;
    int32_t tableX = 0;
    for (int32_t i = 0; i < tabled; ++i) {
        table[i] = f.x + tableX > lastX ? lastX : f.x + tableX;
        tableX += StepReduction(tableAcc, f.s);
    }
    int32_t cx[kChunk];
    for (int32_t j = j0; j < j1; ++j) {
        int32_t cy = f.y + Y;
        if (cy > lastY) cy = lastY;
        int32_t maskRow = static_cast<int32_t>(f.y + j * f.s);
        if (maskRow > lastY) maskRow = lastY;
        SetRow(s, rs, cy, maskRow);
        uint8_t *row = OutputRow(f, j);
        double colAcc = tableAcc;
        int32_t X = tableX;
        for (int32_t i0 = 0; i0 < f.cols; i0 += kChunk) {
            const int n = f.cols - i0 < kChunk ? f.cols - i0 : kChunk;
            const int32_t *cols = cx;
            if (i0 + n <= tabled) {
                cols = table + i0;  // (a pointer past the table would be undefined)
            } else {
                // Past the table (kColumnTable is a multiple of kChunk, so
                // the whole chunk is).
                for (int i = 0; i < n; ++i) {
                    cx[i] = f.x + X > lastX ? lastX : f.x + X;
                    X += StepReduction(colAcc, f.s);
                }
            }
            RenderChunk(s, rs, cols, n, row + static_cast<ptrdiff_t>(i0) * 3);
        }
        Y += StepReduction(rowAcc, f.s);
    }
}

void RenderRows(const RenderSetup &s, const Frame &f, int32_t j0, int32_t j1) {
    switch (f.path) {
        case ZoomPath::kActual:
            RenderRowsActual(s, f, j0, j1);
            break;
        case ZoomPath::kMagnify:
            RenderRowsMagnify(s, f, j0, j1);
            break;
        case ZoomPath::kReduce:
            RenderRowsReduce(s, f, j0, j1);
            break;
    }
}

// Chooses the zoom path and the output size; false when nothing is written.
bool PlanFrame(Frame &f, int32_t x, int32_t y, int32_t w, int32_t h) {
    const int64_t W = g_engine.canvasWidth, H = g_engine.canvasHeight;
    int64_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    int64_t w0 = w, h0 = h;
    if (x0 + w0 > W) w0 = W - x0;
    if (y0 + h0 > H) h0 = H - y0;
    if (w0 <= 0 || h0 <= 0) return false;
    f.x = static_cast<int32_t>(x0);
    f.y = static_cast<int32_t>(y0);
    f.w = static_cast<int32_t>(w0);
    f.h = static_cast<int32_t>(h0);

    const int32_t zoom = g_engine.viewZoom;
    const float scale = g_engine.viewScale;
    int64_t cols, rows;
    if (scale == static_cast<float>(zoom)) {
        f.path = ZoomPath::kActual;
        cols = w0;
        rows = h0;
    } else if (scale < static_cast<float>(zoom)) {
        if (zoom < 1) return false;
        f.path = ZoomPath::kMagnify;
        f.n = zoom;
        cols = w0 * zoom;
        rows = h0 * zoom;
    } else if (scale > static_cast<float>(zoom)) {
        if (!(scale > 0.0f) || !(scale < 1e30f)) return false;
        f.path = ZoomPath::kReduce;
        // Beyond 2^30 every view shows one canvas pixel anyway; the limit keeps
        // the column and row stepping inside int.
        f.s = scale < 1073741824.0f ? scale : 1073741824.0f;
        // Columns up to trunc(x + w / s - 1), rows likewise.
        cols = static_cast<int64_t>(static_cast<double>(x0) + static_cast<double>(w0) / f.s - 1.0) - x0 + 1;
        rows = static_cast<int64_t>(static_cast<double>(y0) + static_cast<double>(h0) / f.s - 1.0) - y0 + 1;
    } else {
        return false;  // a NaN scale
    }
    if (cols > g_engine.viewWidth) cols = g_engine.viewWidth;
    if (rows > g_engine.viewHeight) rows = g_engine.viewHeight;
    if (cols <= 0 || rows <= 0) return false;
    f.cols = static_cast<int32_t>(cols);
    f.rows = static_cast<int32_t>(rows);
    return true;
}

}  // namespace

void RenderViewThreads(uint8_t *output, int32_t stride, int32_t x, int32_t y, int32_t w, int32_t h, int threads) {
    if (output == nullptr) return;
    RenderSetup setup;
    if (!BuildSetup(setup)) return;
    Frame f;
    if (!PlanFrame(f, x, y, w, h)) return;
    f.out = output;
    f.stride = stride;

    int team = threads;
    if (team <= 0) {
        const bool large = f.rows >= kParallelMinRows && static_cast<int64_t>(f.rows) * f.cols >= kParallelMinPixels;
        team = large ? omp_get_max_threads() : 1;
    }
    if (team > f.rows) team = f.rows;
    if (team <= 1) {
        RenderRows(setup, f, 0, f.rows);
        return;
    }
    // Contiguous blocks of output rows; each thread writes only its own rows
    // and computes them exactly as a single pass would.
#pragma omp parallel num_threads(team)
    {
        const int64_t t = omp_get_thread_num(), nt = omp_get_num_threads();
        const int32_t j0 = static_cast<int32_t>(f.rows * t / nt);
        const int32_t j1 = static_cast<int32_t>(f.rows * (t + 1) / nt);
        RenderRows(setup, f, j0, j1);
    }
}

void SetRenderPathsForTests(bool batched, bool simd) {
    g_engine.speed.renderBatched = batched ? 1 : 0;
    g_engine.speed.renderLevel = simd ? BestRenderVectorLevel() : kRenderVectorNone;
}

int BestRenderVectorLevel() { return VectorLevelOf(g_engine.speed.simdLevel); }

void RenderCompositeForTests(int32_t cy, const int32_t *cx, int n, uint32_t *out) {
    RenderSetup setup;
    if (out == nullptr || cx == nullptr || n <= 0 || n > kChunk || !BuildSetup(setup)) return;
    if (cy < 0 || cy >= setup.canvasHeight) return;
    RowSources rs;
    SetRow(setup, rs, cy, cy);
    RenderChunk(setup, rs, cx, n, nullptr, out);
}

int SetRenderVectorLevelForTests(int level) {
    const int best = BestRenderVectorLevel();
    g_engine.speed.renderBatched = 1;
    g_engine.speed.renderLevel = level < 0 ? 0 : (level > best ? best : level);
    return g_engine.speed.renderLevel;
}

void RenderView(uint8_t *output, int32_t stride, int32_t x, int32_t y, int32_t w, int32_t h) {
    RenderViewThreads(output, stride, x, y, w, h, 0);
}
