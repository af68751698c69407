// The effect catalogue: one table of named effects (name, processing path,
// core operation and its parameter arithmetic) from which the dispatch of
// TSY_IPLImageProcess and docs/effects.md are derived.
//
// Adding an effect: write its core (or its script parameter list) in
// effect_catalogue.cpp and add one row to the table there; the name is then
// dispatched, listed and documented.
#pragma once
#include <cstdint>
#include <string>

// The arguments of one call, A0 .. A20, with the derived values.
struct EffectCall {
    const char *name;  // A1
    int32_t a[20];     // a[2] .. a[19] hold A2 .. A19; a[0], a[1] unused
    float p[9];        // p[3] .. p[8] = A3 .. A8 x 0.1 in single precision
    const char *path;  // A20
    int32_t colour;    // A17 + 256 x A18 + 65536 x A19
    int32_t W, H;      // canvas width and height
    // lo(An): the low byte of An.
    int32_t lo(int n) const { return a[n] & 0xFF; }
    // Pn widened to double, the precision the parameter arithmetic uses.
    double P(int n) const { return static_cast<double>(p[n]); }
};

// How the frame runs an effect's core operation (see docs/effects.md).
enum class EffectPath : uint8_t {
    A,            // refresh src, premultiply, src -> dst, un-premultiply, load dst through the mask
    APlus,        // as A, dst loaded over the whole layer
    A0,           // src as it stands -> dst, dst loaded over the whole layer
    B,            // layer copied into src, worked in place, src loaded over the whole layer
    BCanvas,      // as B, copied and loaded at canvas geometry
    BPremul,      // refresh src, premultiply, in place, un-premultiply, load src over the layer
    CInPlace,     // src24 from the layer, worked in place, src24 loaded (alpha kept)
    CToDst,       // src24 from the layer, src24 (or src) -> dst24, dst24 loaded (alpha kept)
    S,            // scripted effect on the layer copy (red and blue swapped around it)
    SPremul,      // as S on a refreshed, premultiplied src, un-premultiplied before loading
    O,            // own filter src -> dst, dst loaded over the whole layer
    OPlus,        // as O with premultiply before and un-premultiply after
    OPlusCanvas,  // as O+, dst loaded at canvas geometry
    Own,          // the core does its own loading
    G,            // as S with a generator's common parameters (pattern mode, seed, colour)
    T,            // refresh src, premultiply, transform src -> dst (edge mode 2), un-premultiply, load dst
    TEdge0,       // as T with edge mode 0
    TRaw,         // transform src as it stands -> dst (edge mode 0), dst loaded over the whole layer
};

struct EffectBuffers {
    uint8_t *src;    // IPLSrcBuffer32
    uint8_t *dst;    // IPLDstBuffer32
    uint8_t *src24;  // IPLSrcBuffer24 (paths C)
    uint8_t *dst24;  // IPLDstBuffer24 (paths C)
};

// One parameter of a scripted effect: number and value.
struct ScriptValue {
    int32_t param;
    int32_t value;
};
constexpr int kMaxScriptValues = 16;

using EffectCore = int (*)(const EffectCall &call, EffectBuffers &buffers);
using ScriptValues = int (*)(const EffectCall &call, ScriptValue *out);

struct EffectRow {
    const char *name;         // matched byte for byte
    EffectPath path;          // how the core runs
    EffectCore core;          // image operation (null for scripted and own-filter rows)
    int32_t scriptEffect;     // script effect number (paths S)
    ScriptValues script;      // script parameters (paths S)
    const char *ownFilter;    // own filter name (paths O); null: the effect's name
    const char *description;  // the core operation and its parameter arithmetic
};

// The row of that exact name, or null.
const EffectRow *FindEffect(const char *name);
// Every row, in catalogue order.
const EffectRow *EffectRows(int *count);
// The label docs use for a path ("A", "A+", "C, into dst24" ...).
const char *EffectPathLabel(EffectPath path);
// docs/effects.md as the table describes it.
std::string EffectCatalogueMarkdown();

// Runs the row's path around its core on the processing buffers; returns 1
// when the effect's write-back ran. Needs src and dst; C paths obtain and
// release the 24-bit buffers themselves.
int RunEffectRow(const EffectRow &row, const EffectCall &call);
