#pragma once
// Our reading of a GIF file against giflib's (a decoder nobody here wrote): frame by frame and pixel
// by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gifcodec/GifImage.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/GiflibFile.h"

namespace giftest {

inline uint32_t Rgb(clipmint::TColor c) {
    return (uint32_t{clipmint::GetRValue(c)} << 16) | (uint32_t{clipmint::GetGValue(c)} << 8) |
           clipmint::GetBValue(c);
}

// Our reading of a file against giflib's, frame by frame and pixel by pixel.
inline void ExpectSameAsGiflib(const Bytes& file, const std::string& what) {
    const giflibtest::SlurpedFile g = giflibtest::SlurpWithGiflib(file);
    ASSERT_EQ(g.error, "") << what;
    clipmint::TGIFImage image;
    auto ms = StreamOf(file);
    image.LoadFromStream(*ms);
    EXPECT_EQ(image.Width(), g.screenWidth) << what;
    EXPECT_EQ(image.Height(), g.screenHeight) << what;
    ASSERT_EQ(image.FrameCount(), static_cast<int>(g.frames.size())) << what;
    for (int i = 0; i < image.FrameCount(); ++i) {
        clipmint::TGIFSubImage& f = image.FrameAt(i);
        const giflibtest::SlurpedFrame& gf = g.frames[static_cast<size_t>(i)];
        EXPECT_EQ(f.FrameBounds(), (clipmint::TRect{gf.left, gf.top, gf.left + gf.width, gf.top + gf.height}))
            << what;
        EXPECT_EQ(f.GraphicControl() ? f.GraphicControl()->FrameDelay() : -1, gf.delay) << what;
        EXPECT_EQ(f.HasTransparency() ? f.GraphicControl()->TransparentIndex() : -1, gf.transparent) << what;
        ASSERT_EQ(f.PixelBytes(), static_cast<int64_t>(gf.indexes.size())) << what;
        EXPECT_TRUE(std::equal(gf.indexes.begin(), gf.indexes.end(), f.FramePixels()))
            << what << " frame " << i;
        clipmint::TGIFColorMap& map = f.EffectiveColorMap();
        for (size_t p = 0; p < gf.rgb.size(); p += 7)
            ASSERT_EQ(Rgb(map.ColorAt(f.FramePixels()[p])), gf.rgb[p]) << what << " frame " << i;
    }
}

} // namespace giftest
