#include "platform/core/FileNames.h"

#include "platform/core/Stream.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace clipmint {

std::string FindFileIgnoringCase(const std::string& folder, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return {};
    if (FileExists(folder + name))
        return folder + name;
    std::vector<std::string> matches;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (SameText(entry, name) && FileExists(folder + entry))
            matches.push_back(entry);
    }
    if (matches.empty())
        return {};
    return folder + *std::min_element(matches.begin(), matches.end());
}

} // namespace clipmint
