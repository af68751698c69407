// Brush shapes loaded from pictures: the picture cache of the "Brush shape"
// group is filled through the imaging library and the own filters, then
// turned into the brush's coverage map; without a usable picture the round
// shape stands in.
#include "engine/brush_shape_load.h"

#include <cstring>

#include "brush/brush_shape.h"
#include "core/engine_state.h"
#include "engine/shape_picture.h"

namespace {

bool UsableName(const char *name) { return name != nullptr && std::strlen(name) >= 2; }

// Both loaders share the picture cache (name and parameter); the older one
// reads and sizes the picture its own way and draws its own round shape.
void SetShape(const char *name, int param, bool original) {
    if (!ClearBrushShape()) return;
    bool made = false;
    if (UsableName(name)) {
        const bool cached = g_engine.shapeImage != nullptr && std::strcmp(g_engine.shapeImageName, name) == 0 &&
                            g_engine.shapeImageParam == param;
        bool loaded = cached;
        if (!cached) {
            ReleaseShapePicture();
            if (LoadShapePicture(name, !original)) {
                ProcessShapePicture(param);
                loaded = true;
            }
        }
        if (loaded) made = ShapeFromPicture(BrushShapeSize(), !original, original);
    }
    if (!made) DrawRoundShape(original);
}

}  // namespace

void SetBrushShape(const char *name, int param) { SetShape(name, param, false); }

void SetBrushShapeOriginal(const char *name, int param) { SetShape(name, param, true); }

void UnloadBrushShape() { ReleaseShapePicture(); }
