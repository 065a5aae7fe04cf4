/*
 * Holds the shared record, whose canvas is null until start-up.
 */
#include "work/EditorState.h"

EditorState editor;
