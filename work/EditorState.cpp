#include "EditorState.h"

EditorState editor;
