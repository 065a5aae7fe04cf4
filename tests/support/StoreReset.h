#pragma once
// Puts the editor record and the stores back to their state at process start.

#include "work/EditorState.h"
#include "work/PictureCanvas.h"
#include "work/TileSources.h"
#include "work/WorkMap.h"

inline void ResetEditorStores()
{
    ReleasePictureCanvas();
    editor = EditorState{};
    ColorTable.fill(0);
    tileSources = TileSources{};
    workMap = WorkMap{};
    bankPaletteRows.fill(0);
}
