#pragma once
// The user's state folder, where Pixoria keeps what outlives a run but is no
// document: the recovery copy, journals of files whose folder takes no new
// file, and the records that prove a temporary is ours.

#include <string>

namespace files {

// $XDG_STATE_HOME/pixoria when that is an absolute path, else
// ~/.local/state/pixoria (the home folder from HOME, or the user database).
std::string StateFolder();

// `folder` and any missing folder above it, made with `mode` (the umask
// applies): 0, or errno.
int MakeFolders(const std::string& folder, unsigned mode);

}  // namespace files
