// The tests load and unload the FFmpeg libraries many times in one process. Unloading them also
// unloads the third-party libraries they pull in (codecs, TLS, fonts), whose start-up allocations
// then read as leaks. Those libraries are held loaded here for the whole run, so that the leak
// checker stays on for everything else: FFmpeg's own libraries are still loaded and unloaded by the
// tests.
#include "platform/media/CodecLibraries.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// True when the loaded object needs one of the FFmpeg libraries itself (pinning it would keep them
// loaded too).
bool NeedsCodecLibrary(const link_map* map, const std::vector<std::string>& own) {
    const char* strtab = nullptr;
    for (const ElfW(Dyn)* d = map->l_ld; d && d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_STRTAB)
            strtab = reinterpret_cast<const char*>(d->d_un.d_ptr);
    if (!strtab)
        return true;
    for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
        if (d->d_tag == DT_NEEDED && std::find(own.begin(), own.end(), strtab + d->d_un.d_val) != own.end())
            return true;
    }
    return false;
}

class PinCodecDependencies : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!clipmint::LoadCodecLibraries(""))
            return;
        const auto own = clipmint::CodecLibraryFileNames();
        std::vector<std::string> others;
        void* self = ::dlopen(nullptr, RTLD_NOW);
        link_map* map = nullptr;
        if (self && ::dlinfo(self, RTLD_DI_LINKMAP, &map) == 0) {
            for (; map; map = map->l_next) {
                if (!map->l_name || !*map->l_name)
                    continue;
                const std::string base = std::filesystem::path(map->l_name).filename().string();
                if (std::find(own.begin(), own.end(), base) == own.end() && !NeedsCodecLibrary(map, own))
                    others.push_back(map->l_name);
            }
        }
        for (const auto& name : others)
            ::dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
        clipmint::UnloadCodecLibraries();
    }
};

const auto* const kPin = ::testing::AddGlobalTestEnvironment(new PinCodecDependencies);

} // namespace
