// Process services: library load, start directory, random seed, display
// changes, file renaming and the checked copy.
#pragma once
#include <cstdint>

void SetStartDir(const char *path);
void SetRandomSeed(int seed);
int IsDisplayChanged();
int RenameFile(const char *oldPath, const char *newPath);
void MemcpyChecked(void *dest, const void *src, uint32_t count);

// Clears the whole record back to its load state, releasing the tables that
// live as long as the process. Tests use it between cases after TSY_DeleteImage.
void EngineStateResetForTests();
