#include "views/MainWindowParts.h"

// Filled in by the main window when it is built.
MainWindowParts mainWindowParts;
