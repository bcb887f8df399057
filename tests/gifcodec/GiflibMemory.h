#pragma once
// Opens a GIF held in memory with giflib's decoder, the independent reader our files are checked with.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct GiflibMemorySource {
    const std::vector<uint8_t>* data;
    size_t pos = 0;
};

// The source must outlive the returned handle; close it with DGifCloseFile.
inline GifFileType* OpenGifFromMemory(GiflibMemorySource& src, int* error) {
    auto readFn = [](GifFileType* gif, GifByteType* buf, int n) -> int {
        auto* s = static_cast<GiflibMemorySource*>(gif->UserData);
        const size_t take = std::min<size_t>(static_cast<size_t>(n), s->data->size() - s->pos);
        std::memcpy(buf, s->data->data() + s->pos, take);
        s->pos += take;
        return static_cast<int>(take);
    };
    return DGifOpen(&src, readFn, error);
}

// "where: giflib's text of the last error on gif".
inline std::string GiflibErrorText(const char* where, const GifFileType* gif) {
    const char* why = GifErrorString(gif->Error);
    return std::string(where) + ": " + (why ? why : "?");
}

// OpenGifFromMemory, or null with error set to "open: giflib's reason".
inline GifFileType* OpenGifOrError(GiflibMemorySource& src, std::string& error) {
    int err = 0;
    GifFileType* gif = OpenGifFromMemory(src, &err);
    if (!gif)
        error = std::string("open: ") + GifErrorString(err);
    return gif;
}
