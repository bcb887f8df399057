/*
 * Lists Clipmint's Options.ini keys, its own rows mixed with the shared ones, and feeds that
 * single list to the constructor, the loader and the saver. Version and the two ask limits are
 * read-only rows: they are read but skipped on save, so hand-set values persist. Scale is clamped
 * to 1..500 when read.
 */
#include "app/core/Settings.h"

#include "app/core/SharedSettings.h"
#include "platform/core/Stream.h"

namespace clipmint {

namespace {
using O = TClipmintOptions;
using S = TSharedOptionKeys<O>;

// In the order SaveOptions writes them. The scale range is its spin edit's.
constexpr TOptionKey kOptionKeys[] = {
    ReadOnly(TextKey("GIF", "Version", &O::Version, "3.0.0.0")),
    IntegerKey("GIF", "Scale", &O::Scale, 20, 1, 500, TOutOfRange::Clamp),
    S::Speed,
    S::FrameCount,
    S::Color,
    S::Loop,
    ReadOnly(IntegerKey("GIF", "MaxFrameCountAsk", &O::MaxFrameCountAsk, 100)),
    ReadOnly(IntegerKey("GIF", "MaxWHAsk", &O::MaxWHAsk, 500)),
    S::WMPosX,
    S::WMPosY,
    S::WM,
    S::Language,
};

} // namespace

std::span<const TOptionKey> OptionKeys() {
    return kOptionKeys;
}

TClipmintOptions::TClipmintOptions() {
    // ReadOptionFile returns a default-built object when the file cannot be read, so these
    // defaults are what the program then uses.
    SetOptionDefaults<TClipmintOptions>(kOptionKeys, *this);
}

std::string WatermarkPicturePath(const std::string& appDir) {
    // The path is fixed, whatever GIF/WM holds; the value written to GIF/WM is kWatermarkKeyValue.
    return appDir + "Temp/wp.png";
}

TClipmintOptions LoadOptions(const std::string& appDir) {
    // appDir is joined with no separator, so it must already end in one.
    return ReadOptionFile<TClipmintOptions>(appDir + kOptionsFileName, kOptionKeys);
}

void SaveOptions(const std::string& appDir, const TClipmintOptions& options, bool hasWatermark,
                 const TWatermarkSaver& saveWatermark) {
    // The watermark is lost on failure; the other settings are still written.
    WriteOptionsWithWatermark<TClipmintOptions>(appDir + kOptionsFileName, kOptionKeys, options, hasWatermark,
                                                saveWatermark, WatermarkPicturePath(appDir),
                                                kWatermarkKeyValue);
}

} // namespace clipmint
