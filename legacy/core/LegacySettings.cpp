/*
 * Fills the legacy options record and message table from two constant tables of rows and hands
 * them to the shared routines, which default, read and write by those rows. kOptionKeys fixes each
 * option's section, key, default, range and writing order; kMessageKeys puts the legacy texts
 * after the shared ones. The path helpers join a file name onto appDir.
 */
#include "legacy/core/LegacySettings.h"

#include <array>
#include <exception>

#include "app/core/SharedSettings.h"

namespace clipmint::legacy {

namespace {
using M = TLegacyMessages;
// The legacy program's own texts, after the shared ones.
constexpr auto kMessageKeys = WithSharedMessageKeys<M>({
    {"MS_InfoFrame", "More than 1% frames, do you really want to continue?", &M::MS_InfoFrame},
    {"MS_Process1", "Processing......", &M::MS_Process1},
    {"MS_Process2", "Processing......", &M::MS_Process2},
    {"MS_Process3", "Processing......", &M::MS_Process3},
    {"MS_InfoMargin", "The margin lies outside the scaled video. Please make it smaller.", &M::MS_InfoMargin},
});

using O = TLegacyOptions;
using S = TSharedOptionKeys<O>;

// In the order SaveLegacyOptions writes them. The ranges are those of the spin edits.
constexpr TLegacyOptionKey kOptionKeys[] = {
    ReadOnly(TextKey("GIF", "Version", &O::Version, "2.0.0.1")),
    IntegerKey("GIF", "Scale", &O::Scale, 20, 5, 500, TOutOfRange::Clamp),
    IntegerKey("GIF", "Width", &O::Width, 200, 10, 1500, TOutOfRange::Clamp),
    IntegerKey("GIF", "Height", &O::Height, 100, 10, 1500, TOutOfRange::Clamp),
    BooleanKey("GIF", "Stretch", &O::Stretch, true),
    IntegerKey("GIF", "MarginX", &O::MarginX, 0, 0, 1500, TOutOfRange::Clamp),
    IntegerKey("GIF", "MarginY", &O::MarginY, 0, 0, 1500, TOutOfRange::Clamp),
    S::Speed,
    S::FrameCount,
    S::Color,
    IntegerKey("GIF", "Quality", &O::Quality, 70, 20, 100, TOutOfRange::Clamp),
    S::Loop,
    ReadOnly(IntegerKey("GIF", "MaxFrameCountAsk", &O::MaxFrameCountAsk, 50)),
    S::WMPosX,
    S::WMPosY,
    S::WM,
    S::Language,
};

} // namespace

// Each field takes its row's default, so a new object has Scale 20, Width 200, Height 100 and
// Stretch true rather than the header's zeros.
TLegacyOptions::TLegacyOptions() {
    SetOptionDefaults<TLegacyOptions>(kOptionKeys, *this);
}

std::span<const TLegacyOptionKey> LegacyOptionKeys() {
    return kOptionKeys;
}

// Plain concatenation: appDir must already end in a path separator.
std::string LegacyWatermarkPicturePath(const std::string& appDir) {
    return appDir + "wp.png";
}

std::string LegacyTextWatermarkPath(const std::string& appDir) {
    return appDir + "w.tmp";
}

// Reading goes by the same rows, so a Scale of 900 in the file becomes 500 and one of 2 becomes 5.
TLegacyOptions LoadLegacyOptions(const std::string& appDir) {
    return ReadOptionFile<TLegacyOptions>(appDir + kLegacyOptionsFileName, kOptionKeys);
}

void SaveLegacyOptions(const std::string& appDir, const TLegacyOptions& options, bool hasWatermark,
                       const std::function<void(const std::string& path)>& saveWatermark) {
    // The picture goes first: when it cannot be written, the settings say there is no watermark
    // rather than pointing at an older picture, and the error is still shown.
    WriteOptionsWithWatermark<TLegacyOptions>(appDir + kLegacyOptionsFileName, kOptionKeys, options,
                                              hasWatermark, saveWatermark, LegacyWatermarkPicturePath(appDir),
                                              kLegacyWatermarkKeyValue);
}

// Every text, shared ones included, starts at its row's default; the three Processing texts share
// one default.
TLegacyMessages::TLegacyMessages() {
    SetMessageDefaults<TLegacyMessages>(kMessageKeys, *this);
}

std::span<const TLegacyMessageKey> LegacyMessageKeys() {
    return kMessageKeys;
}

void LoadLegacyMessages(const std::string& fileName, TLegacyMessages& messages) {
    LoadMessageTable<TLegacyMessages>(fileName, kMessageKeys, messages);
}

} // namespace clipmint::legacy
