#pragma once
// File lookups that behave as on the original platform, where file names ignore letter case.
#include <string>
#include <unordered_map>
#include <vector>

namespace clipmint {

// The path of the regular file `name` in `folder` (which ends in "/"), matched without regard to ASCII
// letter case: the exact name when it exists, otherwise the first match in name order. Empty when
// there is none, or when `name` holds a "/" or is "." or "..".
std::string FindFileIgnoringCase(const std::string& folder, const std::string& name);

// The same lookup for many names in one folder: the folder is listed once, at the first name that is
// not there as given, and each lookup costs only the entries that match it.
class TFolderFiles {
  public:
    explicit TFolderFiles(const std::string& folder);
    std::string Find(const std::string& name) const;

  private:
    void List() const;

    std::string folder_;
    // The folder's entries by their name in lower case, each list in name order (once listed).
    mutable bool listed_ = false;
    mutable std::unordered_map<std::string, std::vector<std::string>> entries_;
};

} // namespace clipmint
