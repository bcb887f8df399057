#pragma once
// Helpers of the conversion tests: a host that records the progress and can cancel, the GIF read
// back by giflib with every frame composed onto the screen as a player shows it.
#include "app/core/Conversion.h"
#include "app/core/VideoNavigation.h"
#include "tests/gifcodec/GiflibFile.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace convtest {

class RecordingHost : public clipmint::IConversionHost {
  public:
    explicit RecordingHost(clipmint::TVideoDecoder& decoder, double frameDurationMs = 40.0)
        : decoder_(decoder), frameDurationMs_(frameDurationMs) {}

    // Asked on each CancelRequested with the number of decoded-picture rounds so far.
    std::function<bool(int round)> cancelAt;
    std::vector<clipmint::TConversionStage> stages;
    std::vector<int> gifPercents;
    int rounds = 0;
    int64_t total = 0, done = 0; // the bar during the frame loop

    bool SeekToClipStart(clipmint::TMediaTime target) override {
        return clipmint::AccurateSeek(decoder_, target, frameDurationMs_, nullptr);
    }
    void UpdateProgress(bool, clipmint::TConversionStage stage, int64_t newTotal, int64_t newDone) override {
        if (stages.empty() || stages.back() != stage)
            stages.push_back(stage);
        if (stage != clipmint::TConversionStage::Processing)
            return;
        if (newTotal > 0)
            total = newTotal;
        done = newDone;
    }
    bool CancelRequested() override { return cancelAt && cancelAt(rounds++); }
    void GifProgress(clipmint::TProgressStage, int percent) override { gifPercents.push_back(percent); }

  private:
    clipmint::TVideoDecoder& decoder_;
    double frameDurationMs_;
};

// A GIF as a player shows it: each frame drawn over the previous screen, transparent pixels
// keeping what was there (our files only use "leave in place").
struct Played {
    giflibtest::SlurpedFile file;
    std::vector<std::vector<uint32_t>> screens; // 0xRRGGBB per pixel
    std::vector<int> delays;
};

inline Played PlayGif(const std::string& path) {
    Played p;
    const std::string bytes = testsupport::ReadFile(path);
    p.file = giflibtest::SlurpWithGiflib(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    std::vector<uint32_t> screen(size_t(p.file.screenWidth) * p.file.screenHeight, 0);
    for (const auto& f : p.file.frames) {
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const size_t i = size_t(y) * f.width + x;
                if (f.indexes[i] == f.transparent)
                    continue;
                screen[size_t(f.top + y) * p.file.screenWidth + f.left + x] = f.rgb[i];
            }
        p.screens.push_back(screen);
        p.delays.push_back(f.delay);
    }
    return p;
}

} // namespace convtest
