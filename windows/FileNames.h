#pragma once
// The names the load and save windows derive from the name chosen in a dialog.

#include <QString>

// `name` with its extension replaced by `extension` (".CBB"). The extension is
// the part from the last "." of the name, provided no folder delimiter follows
// that dot; a name without one gets `extension` appended.
QString ReplaceExtension(const QString& name, const QString& extension);
