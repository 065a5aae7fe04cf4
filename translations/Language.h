#pragma once
// The language of the program's texts. The texts are Japanese; English is used
// only when the user asks for it, never because of the system locale.

#include <QString>

// Whether a request names English: the environment variable PIXORIA_LANG when
// it is set and not empty, otherwise the setting "language".
bool RequestsEnglish(const QString& environment, const QString& setting);

// Reads PIXORIA_LANG and the setting "language" of the program's settings file.
bool EnglishRequested();

// Installs the English translation of the program's texts, or Qt's Japanese
// translation of its own (file dialogs, standard buttons) otherwise. Texts
// taken after the call use them; windows built before keep theirs. Returns
// false when a translation could not be loaded.
bool UseEnglishTexts(bool english);
