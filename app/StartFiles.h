#pragma once
// What the command line asks of start-up: files to read like the sample files,
// and for the menu entry, a folder of the user's own to run in.

#include <QString>
#include <QStringList>

struct StartRequest {
    // Run in the user's own folder (UserFolderPath), filled with the samples.
    bool userFolder = false;
    // The files to read, as absolute paths.
    QStringList files;
};

// Reads the arguments after the program name (Qt's own already taken out).
// "--user-folder" asks for the user's folder; "--" ends the options; every
// other argument names a file, made absolute against the current directory.
StartRequest ParseStartArguments(const QStringList& arguments);

// The user's own folder: "pixoria" in the user's data folder
// ($XDG_DATA_HOME, ~/.local/share by default).
QString UserFolderPath();

// Where the installed program keeps its sample files, beside its own folder.
QString InstalledSamplesFolder();

// Creates `folder` when needed, copies the sample files of `samples` that it
// does not hold yet (never replacing a file of the user's), and makes it the
// working directory. False when the folder cannot be made the working directory.
bool EnterUserFolder(const QString& folder, const QString& samples);

// Reads the named files as start-up reads the samples: a GCB file into the
// palette, any other file as a tile bank, the first into bank 0, the next into
// bank 1 and so on. A file that cannot be read, is too short for its kind, or
// finds no bank left is reported with the load window's message for its kind
// and changes nothing. Repaints the panes and the palette strip afterwards.
void ReadNamedFiles(const QStringList& files);
