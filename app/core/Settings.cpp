#include "app/core/Settings.h"

#include "platform/core/IniFile.h"
#include "platform/core/Stream.h"

#include <algorithm>
#include <climits>

namespace clipmint {

namespace {
using O = TClipmintOptions;
constexpr auto kText = TOptionType::Text;
constexpr auto kInt = TOptionType::Integer;
constexpr auto kBool = TOptionType::Boolean;
constexpr auto kClamp = TOutOfRange::Clamp;
constexpr auto kDefault = TOutOfRange::UseDefault;

// The scale and speed ranges are those of their spin edits; the item indexes those of the two lists
// ("1/4" and "64 color" are the defaults).
const TOptionKey kOptionKeys[] = {
    {"GIF", "Version", kText, "3.0.0.0", 0, 0, 0, kDefault, false, &O::Version, nullptr, nullptr},
    {"GIF", "Scale", kInt, "", 20, 1, 500, kClamp, true, nullptr, &O::Scale, nullptr},
    {"GIF", "Speed", kInt, "", 100, 10, 500, kClamp, true, nullptr, &O::Speed, nullptr},
    {"GIF", "FrameCount", kInt, "", 3, 0, 9, kDefault, true, nullptr, &O::FrameCount, nullptr},
    {"GIF", "Color", kInt, "", 4, 0, 6, kDefault, true, nullptr, &O::Color, nullptr},
    {"GIF", "Loop", kBool, "", 1, 0, 1, kDefault, true, nullptr, nullptr, &O::Loop},
    {"GIF", "MaxFrameCountAsk", kInt, "", 100, INT32_MIN, INT32_MAX, kDefault, false, nullptr,
     &O::MaxFrameCountAsk, nullptr},
    {"GIF", "MaxWHAsk", kInt, "", 500, INT32_MIN, INT32_MAX, kDefault, false, nullptr, &O::MaxWHAsk, nullptr},
    {"GIF", "WMPosX", kInt, "", 0, INT32_MIN, INT32_MAX, kDefault, true, nullptr, &O::WMPosX, nullptr},
    {"GIF", "WMPosY", kInt, "", 0, INT32_MIN, INT32_MAX, kDefault, true, nullptr, &O::WMPosY, nullptr},
    {"GIF", "WM", kText, "", 0, 0, 0, kDefault, true, &O::WM, nullptr, nullptr},
    {"LANGUAGE", "Default", kText, "English", 0, 0, 0, kDefault, true, &O::Language, nullptr, nullptr},
};

} // namespace

std::span<const TOptionKey> OptionKeys() {
    return kOptionKeys;
}

TClipmintOptions::TClipmintOptions() {
    SetOptionDefaults<TClipmintOptions>(kOptionKeys, *this);
}

std::string WatermarkPicturePath(const std::string& appDir) {
    return appDir + "Temp/wp.png";
}

TClipmintOptions LoadOptions(const std::string& appDir) {
    TClipmintOptions options;
    try {
        const TIniFile ini(appDir + kOptionsFileName);
        ReadOptionTable<TClipmintOptions>(ini, kOptionKeys, options);
    } catch (const std::exception&) {
        return TClipmintOptions(); // an unreadable file: every value takes its default
    }
    return options;
}

std::string WatermarkPictureToLoad(const std::string& appDir, const TClipmintOptions& options) {
    const std::string path = WatermarkPicturePath(appDir);
    return (!options.WM.empty() && FileExists(path)) ? path : std::string();
}

std::string SaveOptions(const std::string& appDir, const TClipmintOptions& options, bool hasWatermark,
                        const TWatermarkSaver& saveWatermark) {
    TClipmintOptions values = options;
    std::string error;
    bool pictureSaved = false;
    if (hasWatermark && saveWatermark) {
        try {
            const std::string picture = WatermarkPicturePath(appDir);
            CreateFolderFor(picture);
            saveWatermark(picture);
            pictureSaved = true;
        } catch (const std::exception& e) {
            error = e.what(); // the watermark is lost, the other settings are still written
        }
    }
    if (pictureSaved) {
        values.WM = kWatermarkKeyValue;
    } else {
        values.WMPosX = values.WMPosY = 0;
        values.WM.clear();
        if (!hasWatermark)
            DeleteFile(WatermarkPicturePath(appDir));
    }
    try {
        TIniFile ini(appDir + kOptionsFileName);
        WriteOptionTable<TClipmintOptions>(ini, kOptionKeys, values);
        ini.UpdateFile();
    } catch (const std::exception& e) {
        if (error.empty())
            error = e.what(); // the old file stays as it was
    }
    return error;
}

} // namespace clipmint
