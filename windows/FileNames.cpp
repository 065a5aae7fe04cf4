#include "FileNames.h"

QString ReplaceExtension(const QString& name, const QString& extension)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder's name (my.dir/hero) is no extension.
    if (dot < 0 || name.indexOf(QLatin1Char('/'), dot) >= 0) return name + extension;
    return name.left(dot) + extension;
}
