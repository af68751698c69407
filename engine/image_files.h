// Image files read into the scratch image: the file subsystem decodes, the
// scratch image is allocated here (with undo-aware reclamation) and filled.
#pragma once
#include <cstdint>

// Any image file the library reads (metafiles rendered at the canvas size on
// the current colour). 1 when the scratch image was replaced; 0 leaves it as
// it was.
int32_t ReadFromFile(const char *path);
// A camera RAW file (embedded preview, else developed), opaque.
int32_t ReadFromFileRAW(const char *path);
