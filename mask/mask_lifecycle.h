// The selection mask's part of the canvas lifecycle (called by engine/canvas).
#pragma once

// A canvas-sized mask letting every edit through (all 65535), switched on.
void MaskInit();
void MaskRelease();
