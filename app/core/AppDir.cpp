/*
 * Gives the program folder: the folder set by SetAppDirOverride when one is set, else the folder
 * of the running executable read from /proc/self/exe. One mutex guards the override for both the
 * read and the write, so GetAppDir never sees a half-written text.
 */
#include "app/core/AppDir.h"

#include <climits>
#include <mutex>
#include <unistd.h>

namespace clipmint {

namespace {
std::mutex gLock;
std::string gOverride;

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string ExecutableFolder() {
    std::string path(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    // A failed readlink, or a path that fills the whole buffer and so may be cut short, falls back
    // to the current folder.
    if (n <= 0 || static_cast<size_t>(n) >= path.size())
        return "./";
    path.resize(static_cast<size_t>(n));
    // Keeps everything up to and including the last '/'; with no '/', npos + 1 wraps to 0, the
    // result is empty, and WithSlash makes it "/".
    return path.substr(0, path.find_last_of('/') + 1);
}
} // namespace

std::string GetAppDir() {
    std::lock_guard<std::mutex> lock(gLock);
    if (!gOverride.empty())
        return gOverride;
    return WithSlash(ExecutableFolder());
}

void SetAppDirOverride(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gLock);
    gOverride = folder.empty() ? std::string() : WithSlash(folder);
}

} // namespace clipmint
