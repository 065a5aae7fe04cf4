/*
 * Derives the per-user state path from the environment without touching the disk, and creates
 * folder chains, so callers run MakeFolders before putting a file there.
 */
#include "platform/files/StateFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace files {

namespace {

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir) return user->pw_dir;
    return "/";
}

}  // namespace

std::string StateFolder()
{
    // A relative XDG_STATE_HOME is to be ignored, as XDG tools do.
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string base = state && state[0] == '/' ? std::string(state) : HomeFolder() + "/.local/state";
    return base + "/pixoria";
}

int MakeFolders(const std::string& folder, unsigned mode)
{
    if (folder.empty()) return ENOENT;
    // Starting at 1 skips the root slash: "/a/b" makes "/a", then "/a/b", where npos takes the
    // whole string and ends the loop.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) break;
    }
    // EEXIST also comes from a plain file, so the last part is checked; a link to a folder passes.
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

}  // namespace files
