#pragma once
// Animations built the way the converter builds them (8-bit bitmaps with 256-entry tables, a graphic
// control extension with the delay on every frame, a loop block), and their timelines as ImageMagick
// plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gifcodec/GifImage.h"
#include "tests/support/TestSupport.h"

namespace giftest {

struct Clip {
    int width = 0, height = 0;
    std::vector<std::vector<uint8_t>> frames; // indexes into ClipPalette(), rows top-down
    std::vector<int> delays;                  // hundredths of a second
    bool loop = true;
};

// 256 distinct colours.
inline clipmint::TPalette ClipPalette() {
    clipmint::TPalette pal;
    for (int i = 0; i < 256; ++i)
        pal.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>((i * 37) & 0xFF),
                       static_cast<uint8_t>(255 - i), 0});
    return pal;
}

inline std::unique_ptr<clipmint::TGIFImage> BuildLikeConverter(const Clip& clip) {
    using namespace clipmint;
    auto image = std::make_unique<TGIFImage>();
    const TPalette pal = ClipPalette();
    const int n = static_cast<int>(clip.frames.size());
    for (int i = 0; i < n; ++i) {
        TBitmap b(clip.width, clip.height, TPixelFormat::pf8bit);
        b.SetPalette(pal);
        for (int y = 0; y < clip.height; ++y)
            for (int x = 0; x < clip.width; ++x)
                b.ScanLine(y)[x] =
                    clip.frames[static_cast<size_t>(i)][static_cast<size_t>(y * clip.width + x)];
        TGIFSubImage& f = image->FrameAt(image->AddFrame(b));
        if ((clip.loop && i == 0) || (!clip.loop && i == n - 1)) {
            auto loop = std::make_unique<TGIFAppExtNSLoop>(f);
            loop->LoopCount = clip.loop ? 0 : 1;
            f.Extensions().AppendItem(std::move(loop));
        }
        auto gce = std::make_unique<TGIFGraphicControlExtension>(f);
        gce->SetFrameDelay(static_cast<uint16_t>(clip.delays[static_cast<size_t>(i)]));
        f.Extensions().AppendItem(std::move(gce));
    }
    return image;
}

// The pictures ImageMagick shows, each with how long it stays: equal pictures in a row are merged
// and pictures shown for no time at all are left out; fully transparent pixels count as one colour.
struct Timeline {
    std::string error;
    std::vector<std::pair<std::string, int>> shots;
    int Total() const {
        int t = 0;
        for (const auto& s : shots)
            t += s.second;
        return t;
    }
};

// Both play the same pictures for the same times.
inline void ExpectSamePlay(const Timeline& expected, const Timeline& actual) {
    EXPECT_EQ(expected.error, "");
    EXPECT_EQ(actual.error, "");
    EXPECT_EQ(actual.Total(), expected.Total());
    EXPECT_EQ(actual.shots.size(), expected.shots.size());
    for (size_t i = 0; i < std::min(expected.shots.size(), actual.shots.size()); ++i) {
        EXPECT_EQ(actual.shots[i].second, expected.shots[i].second) << "picture " << i;
        EXPECT_TRUE(actual.shots[i].first == expected.shots[i].first) << "picture " << i;
    }
}

inline Timeline CoalescedTimeline(const std::string& path, int width, int height) {
    Timeline t;
    const auto pixels = testsupport::Run("convert '" + path + "' -coalesce -depth 8 rgba:- 2>/dev/null");
    const auto delays = testsupport::Run("identify -format '%T\\n' '" + path + "' 2>/dev/null");
    if (pixels.exitCode != 0 || delays.exitCode != 0) {
        t.error = "ImageMagick failed";
        return t;
    }
    const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::vector<int> d;
    size_t pos = 0;
    while (pos < delays.output.size()) {
        const size_t nl = delays.output.find('\n', pos);
        d.push_back(std::stoi(delays.output.substr(pos, nl - pos)));
        pos = nl + 1;
    }
    if (pixels.output.size() != frameBytes * d.size()) {
        t.error = "unexpected pixel data size";
        return t;
    }
    for (size_t i = 0; i < d.size(); ++i) {
        if (d[i] == 0)
            continue;
        std::string pic = pixels.output.substr(i * frameBytes, frameBytes);
        // A pixel nobody sees has no colour: ImageMagick keeps whatever the table held there.
        for (size_t p = 0; p < pic.size(); p += 4)
            if (pic[p + 3] == 0)
                pic[p] = pic[p + 1] = pic[p + 2] = 0;
        if (!t.shots.empty() && t.shots.back().first == pic)
            t.shots.back().second += d[i];
        else
            t.shots.emplace_back(std::move(pic), d[i]);
    }
    return t;
}

} // namespace giftest
