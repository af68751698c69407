// Exports: the layer table.
#include "api/api.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "engine/layer_select.h"

TSY_API int32_t TSY_CreateLayer(int32_t index, int32_t width, int32_t height) {
    int32_t result = 0;
    // LayerCreate gets the slot index and size; the host receives its result, or 0 if the guarded
    // call does not complete.
    TSY_GUARD("CreateLayer Excpt", result = LayerCreate(index, width, height));
    return result;
}

TSY_API void TSY_DeleteLayer(int32_t index) { TSY_GUARD("DeleteLayer Excpt", LayerDelete(index)); }

TSY_API void TSY_SwapLayers(int32_t a, int32_t b) { TSY_GUARD("SwapLayers Excpt", LayerSwap(a, b)); }

TSY_API int32_t TSY_GetLayerCount(void) {
    int32_t result = 0;
    TSY_GUARD("GetLayerCount Excpt", result = LayerCount());
    return result;
}

TSY_API int32_t TSY_SetLayerOptions(int32_t index, int32_t visible, int32_t alphaLocked, int32_t opacityPercent,
                                    const char *modeName) {
    int32_t result = 0;
    // All five values are forwarded unchanged; no flag normalisation and no range check on
    // opacityPercent happen here.
    TSY_GUARD("SetLayerOptions Excpt", result = LayerSetOptions(index, visible, alphaLocked, opacityPercent, modeName));
    return result;
}

TSY_API void TSY_SetLayer(int32_t index) { TSY_GUARD("SetLayer Excpt", LayerSelect(index)); }

// Reads g_engine.currentLayer directly, outside the guard; TSY_SetLayer changes the selection only
// through LayerSelect, not by writing this field here.
TSY_API int32_t TSY_GetLayerNum(void) { return g_engine.currentLayer; }

TSY_API int32_t TSY_CreateTexture(int32_t index) {
    int32_t result = 0;
    TSY_GUARD("CreateTexture Excpt", result = TextureCreate(index));
    return result;
}

// Takes no index, unlike TSY_CreateTexture, so which texture is removed is decided entirely by
// TextureDelete.
TSY_API void TSY_DeleteTexture(void) { TSY_GUARD("DeleteTexture Excpt", TextureDelete()); }

TSY_API void TSY_SetLayerAlpha(int32_t index, int32_t alpha) {
    TSY_GUARD("SetLayerAlpha Excpt", LayerSetAlpha(index, alpha));
}

TSY_API void TSY_NormalizeLayerAlpha(int32_t index) {
    TSY_GUARD("NormalizeLayerAlpha Excpt", LayerNormalizeAlpha(index));
}

TSY_API void TSY_FindDataExtentsLayer(int32_t index, int32_t *minX, int32_t *minY, int32_t *maxX, int32_t *maxY) {
    // The four out-pointers are written only by LayerFindDataExtents, so after a call that does
    // not complete they still hold whatever the caller put there.
    TSY_GUARD("FindDataExtentsLayer Excpt", LayerFindDataExtents(index, minX, minY, maxX, maxY));
}

TSY_API int32_t TSY_IsLayerTransparent(int32_t index) {
    int32_t result = 0;
    TSY_GUARD("IsLayerTransparent Excpt", result = LayerIsTransparent(index));
    return result;
}

TSY_API int32_t TSY_IsSingleColor(int32_t index) {
    int32_t result = 0;
    TSY_GUARD("IsSingleColor Excpt", result = LayerIsSingleColor(index));
    return result;
}

// GetLayerData copies from layer index into dest and SetLayerData the other way; neither takes a
// buffer size, so the host must size the buffer for the whole layer.
TSY_API void TSY_GetLayerData(void *dest, int32_t index) { TSY_GUARD("GetLayerData Excpt", LayerGetData(dest, index)); }

TSY_API void TSY_SetLayerData(const void *src, int32_t index) { TSY_GUARD("SetLayerData Excpt", LayerSetData(src, index)); }

TSY_API void TSY_CopyLayerData(int32_t from, int32_t to) { TSY_GUARD("CopyLayerData Excpt", LayerCopyData(from, to)); }
