#pragma once

class QFont;
class QWidget;

namespace platform {

// The form fonts keep their names; this maps them onto installed fonts of the
// same metrics (IPA P Gothic, IPA Gothic), with any Japanese font as fallback.
void RegisterFontSubstitutes();

// The font with its family followed by that family's substitutes, so the font
// matcher picks the substitute rather than some unrelated default font.
QFont WithSubstitutes(const QFont& font);

// Applies WithSubstitutes to the window and every control under it that names
// its own font family.
void ApplyFontSubstitutes(QWidget& window);

}  // namespace platform
