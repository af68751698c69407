/*
 * Allocates and frees the brush's per-canvas buffers and the process-wide random byte tables.
 * BrushInit sizes everything from g_engine.maxBrushSize, so that must be set before it runs; a
 * negative size counts as 0.
 */
#include "brush/brush_lifecycle.h"

#include "brush/blend_buffer.h"
#include "brush/random_tables.h"
#include "core/alloc.h"
#include "core/engine_state.h"

void BrushInit() {
    const int S = g_engine.maxBrushSize < 0 ? 0 : g_engine.maxBrushSize;
    // Each grit table holds (S + 25) squared bytes, e.g. 390625 bytes for S = 600.
    const size_t gritBytes = static_cast<size_t>(S + 25) * static_cast<size_t>(S + 25);
    for (auto &t : g_engine.tool.gritTables) {
        ReleaseBuffer(t);
        t = x_NewCharUndoReduce(gritBytes);
    }
    // The previous current grit may point into a table just released, so it is cleared.
    g_engine.tool.currentGrit = nullptr;

    ReleaseBuffer(g_engine.brushShape);
    g_engine.brushShape = x_NewShortUndoReduce(static_cast<size_t>(S) * S);

    // BlendBuffersSetCount catches allocation failures and records error text instead, so tracing
    // is still turned off afterwards.
    BlendBuffersSetCount(1);
    g_engine.tool.tracingMode = 0;
}

void BrushRelease() {
    BlendBuffersSetCount(0);
    ReleaseBuffer(g_engine.paintLayer.pixels);
    ReleaseBuffer(g_engine.brushShape);
    ReleaseBuffer(g_engine.shapeImage);
    g_engine.shapeImageWidth = g_engine.shapeImageHeight = 0;
    for (auto &t : g_engine.tool.gritTables) ReleaseBuffer(t);
    g_engine.tool.currentGrit = nullptr;
}

void RandomTablesInit() {
    BuildRandByteTable(g_engine.randTable255, 255, kRandTableLength);
    BuildRandByteTable(g_engine.randTable254, 254, kRandTableLength);
}

void RandomTablesRelease() {
    ReleaseRandByteTable(g_engine.randTable255);
    ReleaseRandByteTable(g_engine.randTable254);
    ReleaseRandByteTable(g_engine.tool.pixColorTable);
    ReleaseRandByteTable(g_engine.tool.pixLumTable);
}
