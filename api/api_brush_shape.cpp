// Exports: brush shapes.
#include "api/api.h"
#include "brush/brush_shape.h"
#include "engine/brush_shape_load.h"

// Forwards name and param unchanged to SetBrushShape; TSY_SetBrushShape_ORIGINAL below takes the
// same arguments but calls SetBrushShapeOriginal instead.
TSY_API void TSY_SetBrushShape(const char *name, int32_t param) {
    TSY_GUARD("SetBrushShape Excpt", SetBrushShape(name, param));
}

TSY_API void TSY_SetBrushShape_ORIGINAL(const char *name, int32_t param) {
    // Reuses the guard label of TSY_SetBrushShape, so the label alone does not tell the two calls
    // apart.
    TSY_GUARD("SetBrushShape Excpt", SetBrushShapeOriginal(name, param));
}

TSY_API void TSY_UnloadBrushShape(void) { TSY_GUARD("TSY_UnloadBrushShape Excpt", UnloadBrushShape()); }

TSY_API void TSY_CreateBlobFromImage(int32_t layer, int32_t mode) {
    TSY_GUARD("CreateBlobFromImage Excpt", CreateBlobFromImage(layer, mode));
}
