#pragma once
// Puts the editor record and the stores back to their state at process start.

#include "EditorState.h"
#include "PictureCanvas.h"
#include "TileSources.h"

inline void ResetEditorStores()
{
    ReleasePictureCanvas();
    editor = EditorState{};
    ColorTable.fill(0);
    tileSources = TileSources{};
}
