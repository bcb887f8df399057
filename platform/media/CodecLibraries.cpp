#include "platform/media/CodecLibraries.h"

#include "platform/media/FFmpegApi.h"

#include <dlfcn.h>
#include <link.h>

#include <array>
#include <filesystem>
#include <mutex>

namespace clipmint {

namespace {

namespace fs = std::filesystem;

constexpr size_t kLibraryCount = 5;

// The order matters: a library's own FFmpeg dependencies are already loaded when it is opened, so the
// dynamic linker binds them to the copies chosen here, never to others of the same name.
std::array<std::string, kLibraryCount> LibraryFileNames() {
    return {
        "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR),
        "libswresample.so." + std::to_string(LIBSWRESAMPLE_VERSION_MAJOR),
        "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR),
        "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR),
        "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR),
    };
}

struct LoadedSet {
    std::array<void*, kLibraryCount> handles{};
    std::vector<std::string> paths;
    ffmpeg::Api api;
};

std::mutex gMutex;
std::unique_ptr<LoadedSet> gLoaded;
std::string gSystemFolder;

void CloseAll(LoadedSet& set) {
    for (auto it = set.handles.rbegin(); it != set.handles.rend(); ++it) {
        if (*it)
            ::dlclose(*it);
        *it = nullptr;
    }
}

fs::path Canonical(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

// The file the dynamic linker actually mapped for a handle (it may hand back a library of the same
// name that is already loaded from elsewhere).
std::string MappedFile(void* handle) {
    link_map* map = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return {};
    return map->l_name;
}

// True when no other copy of one of the libraries is loaded beside the set's own: a dependency the
// dynamic linker took from elsewhere would mix two builds.
bool NoOtherCopies(const LoadedSet& set) {
    const auto names = LibraryFileNames();
    link_map* map = nullptr;
    if (::dlinfo(set.handles[0], RTLD_DI_LINKMAP, &map) != 0 || !map)
        return false;
    while (map->l_prev)
        map = map->l_prev;
    for (; map; map = map->l_next) {
        if (!map->l_name || !*map->l_name)
            continue;
        const std::string base = fs::path(map->l_name).filename().string();
        for (size_t i = 0; i < kLibraryCount; ++i) {
            if (base == names[i] && map->l_name != set.paths[i])
                return false;
        }
    }
    return true;
}

bool VersionsMatch(const ffmpeg::Api& api) {
    return AV_VERSION_MAJOR(api.avutil_version()) == LIBAVUTIL_VERSION_MAJOR &&
           AV_VERSION_MAJOR(api.swresample_version()) == LIBSWRESAMPLE_VERSION_MAJOR &&
           AV_VERSION_MAJOR(api.avcodec_version()) == LIBAVCODEC_VERSION_MAJOR &&
           AV_VERSION_MAJOR(api.avformat_version()) == LIBAVFORMAT_VERSION_MAJOR &&
           AV_VERSION_MAJOR(api.swscale_version()) == LIBSWSCALE_VERSION_MAJOR;
}

// Opens the whole set from folder (empty: the dynamic linker's search). Every library must come from
// that place and none from libAvFolder unless that is the place; on any failure nothing stays open.
std::unique_ptr<LoadedSet> TryLoad(const std::string& folder, const std::string& libAvFolder) {
    auto set = std::make_unique<LoadedSet>();
    const fs::path place = folder.empty() ? fs::path() : Canonical(folder);
    const fs::path libAv = libAvFolder.empty() ? fs::path() : Canonical(libAvFolder);
    const auto names = LibraryFileNames();
    bool ok = true;
    for (size_t i = 0; ok && i < kLibraryCount; ++i) {
        std::string file = names[i];
        if (!folder.empty()) {
            file = (fs::path(folder) / names[i]).string();
            std::error_code ec;
            if (!fs::is_regular_file(file, ec)) {
                ok = false;
                break;
            }
        }
        set->handles[i] = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!set->handles[i]) {
            ok = false;
            break;
        }
        const std::string mapped = MappedFile(set->handles[i]);
        const fs::path from = Canonical(fs::path(mapped).parent_path());
        if (mapped.empty() || (!folder.empty() && from != place) ||
            (folder.empty() && !libAv.empty() && from == libAv))
            ok = false;
        set->paths.push_back(mapped);
    }
#define CLIPMINT_FFMPEG_RESOLVE(lib, name)                                                                   \
    if (ok) {                                                                                                \
        set->api.name = reinterpret_cast<decltype(&::name)>(::dlsym(set->handles[lib], #name));              \
        ok = set->api.name != nullptr;                                                                       \
    }
    CLIPMINT_FFMPEG_FUNCTIONS(CLIPMINT_FFMPEG_RESOLVE)
#undef CLIPMINT_FFMPEG_RESOLVE
    if (ok)
        ok = NoOtherCopies(*set) && VersionsMatch(set->api);
    if (!ok) {
        CloseAll(*set);
        return nullptr;
    }
    set->api.av_log_set_level(AV_LOG_FATAL);
    return set;
}

} // namespace

std::vector<std::string> CodecLibraryFileNames() {
    const auto names = LibraryFileNames();
    return {names.begin(), names.end()};
}

bool CodecLibrariesLoaded() {
    std::lock_guard lock(gMutex);
    return gLoaded != nullptr;
}

bool LoadCodecLibraries(const std::string& libAvFolder) {
    std::lock_guard lock(gMutex);
    if (gLoaded)
        return true;
    if (!libAvFolder.empty())
        gLoaded = TryLoad(libAvFolder, libAvFolder);
    if (!gLoaded)
        gLoaded = TryLoad(gSystemFolder, libAvFolder);
    return gLoaded != nullptr;
}

std::vector<std::string> LoadedCodecLibraryPaths() {
    std::lock_guard lock(gMutex);
    return gLoaded ? gLoaded->paths : std::vector<std::string>{};
}

void SetSystemCodecLibraryFolder(const std::string& folder) {
    std::lock_guard lock(gMutex);
    gSystemFolder = folder;
}

void UnloadCodecLibraries() {
    std::lock_guard lock(gMutex);
    if (gLoaded)
        CloseAll(*gLoaded);
    gLoaded.reset();
}

namespace ffmpeg {
const Api* Loaded() {
    std::lock_guard lock(gMutex);
    return gLoaded ? &gLoaded->api : nullptr;
}
} // namespace ffmpeg

} // namespace clipmint
