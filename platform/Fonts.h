#pragma once

class QFont;
class QString;
class QWidget;

namespace platform {

// The form fonts keep their names; this maps them onto installed fonts of the
// same metrics (IPA P Gothic, IPA Gothic), with any Japanese font as fallback.
void RegisterFontSubstitutes();

// Reads the system's font configuration (fontconfig's files and font cache)
// on a thread of its own, from before the application object exists: it is
// the longest part of reading the list of installed fonts, and needs no
// display. Call it once, first thing; FontListLoader goes on from it.
void StartReadingFontConfiguration();

// Reads the list of installed fonts on a worker thread while the windows are
// being built; the first question about installed fonts waits for it, and so
// does the destructor. Make one, after the application object.
class FontListLoader {
public:
    FontListLoader();
    ~FontListLoader();
    FontListLoader(const FontListLoader&) = delete;
    FontListLoader& operator=(const FontListLoader&) = delete;
};

// Whether a font family of that name is installed.
bool IsInstalled(const QString& family);

// The font with its family followed by that family's substitutes, so the font
// matcher picks the substitute rather than some unrelated default font. The
// font does not merge in other fonts for missing characters: an installed
// substitute holds every character the forms show (see ConfirmFontSubstitutes).
QFont WithSubstitutes(const QFont& font);

// Applies WithSubstitutes to the window and every control under it that names
// its own font family; text fields keep merging in other fonts, as what a user
// types may hold characters the form font lacks.
void ApplyFontSubstitutes(QWidget& window);

// Where the window's font or a control's own font has no substitute
// installed, lets it merge in other fonts after all, so that any installed
// Japanese font can show the captions. Asks for the installed fonts, so it
// waits for a FontListLoader.
void ConfirmFontSubstitutes(QWidget& window);

}  // namespace platform
