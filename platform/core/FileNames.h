#pragma once
// File lookups that behave as on the original platform, where file names ignore letter case.
#include <string>

namespace clipmint {

// The path of the regular file `name` in `folder` (which ends in "/"), matched without regard to ASCII
// letter case: the exact name when it exists, otherwise the first match in name order. Empty when
// there is none, or when `name` holds a "/" or is "." or "..".
std::string FindFileIgnoringCase(const std::string& folder, const std::string& name);

} // namespace clipmint
