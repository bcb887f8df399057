/*
 * Finds a file in a folder by name without regard to ASCII case. The exact path is tried first,
 * and the folder is listed only when that fails, at most once per TFolderFiles. The listing files
 * entry names under their lower-case form, each group sorted, so a lookup checks only entries that
 * fold to the same key.
 */
#include "platform/core/FileNames.h"

#include "platform/core/Stream.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <filesystem>

namespace clipmint {

namespace {

// Rejects empty names, "." and "..", and names with "/" or NUL, so a lookup never leaves the
// folder.
bool IsEntryName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

std::string FindFileIgnoringCase(const std::string& folder, const std::string& name) {
    return TFolderFiles(folder).Find(name);
}

TFolderFiles::TFolderFiles(const std::string& folder) : folder_(folder) {}

void TFolderFiles::List() const {
    // Set before listing, so a folder that cannot be read is not tried again; an error stops the
    // listing and keeps what was gathered.
    listed_ = true;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        entries_[LowerCaseAscii(entry)].push_back(std::move(entry));
    }
    for (auto& [key, names] : entries_)
        std::sort(names.begin(), names.end());
}

std::string TFolderFiles::Find(const std::string& name) const {
    if (!IsEntryName(name))
        return {};
    // The name as given first: a folder that may be entered but not listed still gives its files.
    if (FileExists(folder_ + name))
        return folder_ + name;
    if (!listed_)
        List();
    const auto it = entries_.find(LowerCaseAscii(name));
    if (it == entries_.end())
        return {};
    const std::vector<std::string>& names = it->second;
    // An entry for which FileExists fails is passed over and the next in name order is tried.
    for (const std::string& entry : names)
        if (FileExists(folder_ + entry))
            return folder_ + entry;
    return {};
}

} // namespace clipmint
