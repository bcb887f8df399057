#include "platform/core/TextUtils.h"

#include <algorithm>

namespace clipmint {

std::string ReplaceAll(const std::string& source, const std::string& oldText, const std::string& newText) {
    if (oldText.empty() || newText.find(oldText) != std::string::npos)
        return source;
    const size_t maxLength = std::min(kMaxReplaceAllLength, (source.size() + 1) * (newText.size() + 1));
    // The text is kept as a finished part holding no occurrence and the rest still to look at (kept
    // reversed, so that the new text goes in front of it cheaply). Moving the rest over one byte at a
    // time finds the leftmost occurrence first, also one that the new text forms with its neighbours.
    std::string done;
    std::string rest(source.rbegin(), source.rend());
    size_t steps = 0;
    while (!rest.empty()) {
        done.push_back(rest.back());
        rest.pop_back();
        if (done.size() < oldText.size() ||
            done.compare(done.size() - oldText.size(), oldText.size(), oldText) != 0)
            continue;
        if (++steps > kMaxReplaceAllSteps ||
            done.size() - oldText.size() + newText.size() + rest.size() > maxLength)
            return source;
        done.resize(done.size() - oldText.size());
        rest.append(newText.rbegin(), newText.rend());
    }
    return done;
}

} // namespace clipmint
