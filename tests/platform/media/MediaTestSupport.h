#pragma once
// The decoder tests' table of index-coded clips in several containers (TestVideos.h makes them), and
// a fixture that gives each test a decoder.
#include "platform/media/CodecLibraries.h"
#include "platform/media/FFDecoder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestVideos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace mediatest {

using testsupport::CachedMedia;
using testsupport::IndexSource;
using testsupport::IndexVideo;
using testsupport::KeyPictures;
using testsupport::ReadIndex;

// An index-coded clip of the shared table: the containers and codecs the decoder must handle.
// Where key-frame jumps land: exactly on the next or previous key picture (packets carry
// presentation times); or, with decoding times only, on a later one (the demuxer's own seek) and on
// one at or before the previous; or, in a raw stream with nothing to seek forward by, nowhere forward.
enum class NextKeyJump { Exact, Later, None };

struct IndexClip {
    const char* name;
    const char* args;
    int fpsNum, fpsDen;
    int frames;
    NextKeyJump nextKey;
};

inline const IndexClip kIndexClips[] = {
    {"h264.mp4", "-c:v libx264 -g 12 -bf 2 -qp 10", 25, 1, 50, NextKeyJump::Exact},
    {"mpeg4-bframes.avi", "-c:v mpeg4 -g 12 -bf 2 -q:v 2", 25, 1, 50, NextKeyJump::Later},
    {"ffv1.mkv", "-c:v ffv1", 25, 1, 50, NextKeyJump::Exact},
    {"h264.ts", "-c:v libx264 -g 12 -bf 2 -qp 10", 25, 1, 50, NextKeyJump::Exact},
    {"ntsc.mp4", "-c:v libx264 -g 15 -bf 2 -qp 10", 30000, 1001, 90, NextKeyJump::Exact},
    {"raw.h264", "-c:v libx264 -g 12 -bf 2 -qp 10", 25, 1, 50, NextKeyJump::None},
};

inline void PrintTo(const IndexClip& c, std::ostream* os) {
    *os << c.name;
}

inline std::string MakeClip(const IndexClip& c) {
    const std::string rate =
        c.fpsDen == 1 ? std::to_string(c.fpsNum) : std::to_string(c.fpsNum) + "/" + std::to_string(c.fpsDen);
    return IndexVideo(c.name, c.args, 64, 48, rate, double(c.frames) * c.fpsDen / c.fpsNum);
}

// Time of picture i from the clip's start, rounded to microseconds.
inline int64_t ClipFrameTime(const IndexClip& c, int i) {
    return (int64_t{2} * 1000000 * i * c.fpsDen + c.fpsNum) / (int64_t{2} * c.fpsNum);
}

inline std::string ParamName(const IndexClip& c) {
    std::string n = c.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

// Loads the system's libraries for a test, gives it a decoder, and unloads them after it.
class WithDecoder : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(clipmint::LoadCodecLibraries(""));
        dec = std::make_unique<clipmint::TFFDecoder>();
    }
    void TearDown() override {
        dec.reset();
        clipmint::UnloadCodecLibraries();
    }
    // Renders the held picture and reads its index (-1 when that fails).
    int Index() {
        clipmint::TFrameBitmap bmp;
        return dec->RenderFrameToBitmap(bmp) ? ReadIndex(bmp) : -1;
    }
    std::unique_ptr<clipmint::TFFDecoder> dec;
};

} // namespace mediatest
