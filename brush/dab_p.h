// Internals shared by the dab renderer's translation units: the per-dab
// context every row kernel reads, and the plain-brush row kernels.
#pragma once
#include <cstddef>
#include <cstdint>

#include "brush/mix_codes.h"

// How a pixel is composited with the target.
enum class DabPath { kPaintOver, kMultiply, kMix };

struct DabContext {
    // Geometry
    int x0c, x1c, y0c, y1c;  // clipped canvas rectangle, exclusive ends, clipped to the target buffer
    int skipX, skipY;
    int S;  // maxBrushSize: row distance of shape and grain
    int brushSize;
    int half;  // brushSize / 2
    const int32_t *scaleMap;
    int mapSkipX;  // scaleMap[skipX]

    // Buffers
    uint16_t *target;
    size_t targetStride;
    const uint8_t *texture;  // null without texture
    const uint16_t *mask;    // null while the mask is inactive
    int W;                   // row distance of texture and mask
    const uint16_t *shape;
    const uint8_t *grit;  // null when grain is off
    int32_t density;  // -1..255: grain values above it are skipped (-1 skips them all)
    uint16_t *blend;  // selected blend buffer; null without pick-up
    size_t blendStride;

    // Switches
    bool pickup;  // paint colour from the blend buffer
    bool direct;  // mask scales the coverage (else it is an alpha ceiling)
    bool erase;
    bool remix;
    bool imageBrush;
    bool solid;
    bool rotate;
    bool colorLocked;
    bool blobLocked;
    bool writeAlpha;  // the target's alpha may change (outside erasing)
    bool alphaScaled;
    uint32_t alphaFactor;
    uint32_t alphaLevel;  // 0 = use the computed alpha
    int code;             // effective mix code (unlisted codes above 33 run as 32)
    DabPath path;
    float rotSin, rotCos;

    // Colour
    int32_t R, G, B, A;      // the dab colour
    int32_t p;               // primary colour strength (0 = none)
    int32_t pR, pG, pB, pA;  // p times the dab colour
    uint32_t bs;             // blend strength
    uint32_t mixAmount, mixAmountComplement;
    MixParams mix;

    // Per-pixel variation
    const uint8_t *colorTable;
    int colorTableLen;
    int32_t P;  // pixColorVary (0 = off)
    const uint8_t *lumTable;
    int lumTableLen;
    int32_t Lv;  // pixLumVary (0 = off)

    // Plain-brush kernels: set by PlainRowKernel.
    bool plainIdentityMap;  // scaleMap[k] == k over the dab's columns, all inside the brush
};

using RowFn = void (*)(const DabContext &, int);

// ---- Row helpers shared by the row kernel, the mask dab and the plain kernel ----

// What one dab row reads, decided once per row.
struct DabRowGeometry {
    int by;                 // brush row of the dab row
    float vSin, vCos;       // (by - half) times the rotation's sine and cosine
    size_t shapeRow;        // by * S: start of the brush row in shape and grain
    const int32_t *colMap;  // brush column of canvas column x at colMap[x] (plus mapSkipX)
    const uint8_t *tex;     // texture at (x0c, y), null without texture
    const uint16_t *mrow;   // mask at (x0c, y), null while the mask is inactive
};

// The geometry of canvas row y; false when the row maps outside the brush (a
// scaled dab can map a row one past it).
inline bool DabRowStart(const DabContext &c, int y, DabRowGeometry &g) {
    g.by = c.scaleMap[y - c.y0c + c.skipY];
    if (static_cast<unsigned>(g.by) >= static_cast<unsigned>(c.brushSize)) return false;
    const size_t rowOff = static_cast<size_t>(y) * static_cast<size_t>(c.W) + static_cast<size_t>(c.x0c);
    g.tex = c.texture != nullptr ? c.texture + rowOff : nullptr;
    g.mrow = c.mask != nullptr ? c.mask + rowOff : nullptr;
    g.colMap = c.scaleMap - c.x0c;
    const int vRot = g.by - c.half;
    g.vSin = static_cast<float>(vRot) * c.rotSin;
    g.vCos = static_cast<float>(vRot) * c.rotCos;
    g.shapeRow = static_cast<size_t>(g.by) * c.S;
    return true;
}

// The brush point canvas column x reads, (bx, by) turned about the brush
// centre when kRotate (single precision, truncated); a turned point outside
// the brush falls back to the unturned one. False when that too lies outside
// (a downscaled dab can map its last column one past the brush).
template <bool kRotate>
inline bool DabBrushPoint(const DabContext &c, const DabRowGeometry &g, int x, int &pbx, int &pby) {
    const int bx = c.mapSkipX + g.colMap[x];
    if constexpr (kRotate) {
        const int u = bx - c.half;
        const int rx = static_cast<int>(static_cast<float>(u) * c.rotCos - g.vSin) + c.half;
        const int ry = static_cast<int>(static_cast<float>(u) * c.rotSin + g.vCos) + c.half;
        if (static_cast<unsigned>(rx) < static_cast<unsigned>(c.brushSize) &&
            static_cast<unsigned>(ry) < static_cast<unsigned>(c.brushSize)) {
            pbx = rx;
            pby = ry;
            return true;
        }
    }
    if (static_cast<unsigned>(bx) >= static_cast<unsigned>(c.brushSize)) return false;
    pbx = bx;
    pby = g.by;
    return true;
}

// The coverage of the brush cell `index` at dab column k (k = x - x0c): 0 where
// the grain holds the paint back, else the shape value scaled by the dab
// opacity and the texture. The mask comes after (DabMaskCoverage).
inline uint32_t DabShapeCoverage(const DabContext &c, size_t index, const uint8_t *tex, int k) {
    if (c.grit != nullptr && c.grit[index] > c.density) return 0;
    uint32_t w = c.shape[index];
    if (c.alphaScaled) w = (w * c.alphaFactor) >> 7;
    if (tex != nullptr) {
        const uint32_t tv = tex[k];
        if (tv < 255u) w = (tv * w) >> 8;
    }
    return w;
}

// The mask at dab column k: painting straight into the layer scales the
// coverage by it; painting into the paint layer makes it the pixel's ceiling.
inline uint32_t DabMaskCoverage(const DabContext &c, const uint16_t *mrow, int k, uint32_t w, uint32_t &ceiling) {
    ceiling = 65535u;
    if (mrow != nullptr) {
        const uint32_t M = mrow[k];
        if (c.direct) {
            if (M < 65535u) w = (M * w) >> 16;
        } else {
            ceiling = M;
        }
    }
    return w;
}

// The plain brush (paint over with the dab colour; no pick-up, rotation,
// per-pixel variation or erasing) has its own row kernels, all giving exactly
// the result of the general row kernel. PlainRowKernel picks the kernel the
// fast-path setting and the processor allow for this dab, or null when the
// general kernel must run.
RowFn PlainRowKernel(DabContext &c);

// The scalar plain kernel and the vector ones (SSE2 on every x86-64
// processor, AVX2 where the processor has it; elsewhere both run the scalar
// kernel). The vector kernels take the dabs PlainRowVectorUsable accepts.
void PlainRowScalar(const DabContext &c, int y);
bool PlainRowVectorUsable(const DabContext &c);
void PlainRowSse2(const DabContext &c, int y);
void PlainRowAvx2(const DabContext &c, int y);

// The vector kernels' exact division on 16 lanes: q = min(65535, (K << 16) / na)
// for na >= 1. The AVX2 one only when DabVectorKernelAvailable() says so;
// tests check both against integer division.
void PlainDivide16Sse2(const uint16_t *K, const uint16_t *na, uint16_t *q);
void PlainDivide16Avx2(const uint16_t *K, const uint16_t *na, uint16_t *q);
