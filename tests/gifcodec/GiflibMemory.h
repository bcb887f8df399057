#pragma once
// Opens a GIF held in memory with giflib's decoder, the independent reader our files are checked with.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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
