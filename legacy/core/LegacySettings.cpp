#include "legacy/core/LegacySettings.h"

#include <climits>
#include <exception>

#include "platform/core/IniFile.h"
#include "platform/core/Stream.h"

namespace clipmint::legacy {

namespace {
using O = TLegacyOptions;
constexpr auto kText = TOptionType::Text;
constexpr auto kInt = TOptionType::Integer;
constexpr auto kBool = TOptionType::Boolean;
constexpr auto kClamp = TOutOfRange::Clamp;
constexpr auto kDefault = TOutOfRange::UseDefault;

// The ranges are those of the spin edits; the item indexes those of the two lists ("1/4" and
// "64 color" are the defaults).
const TLegacyOptionKey kOptionKeys[] = {
    {"GIF", "Version", kText, "2.0.0.1", 0, 0, 0, kDefault, false, &O::Version, nullptr, nullptr},
    {"GIF", "Scale", kInt, "", 20, 5, 500, kClamp, true, nullptr, &O::Scale, nullptr},
    {"GIF", "Width", kInt, "", 200, 10, 1500, kClamp, true, nullptr, &O::Width, nullptr},
    {"GIF", "Height", kInt, "", 100, 10, 1500, kClamp, true, nullptr, &O::Height, nullptr},
    {"GIF", "Stretch", kBool, "", 1, 0, 1, kDefault, true, nullptr, nullptr, &O::Stretch},
    {"GIF", "MarginX", kInt, "", 0, 0, 1500, kClamp, true, nullptr, &O::MarginX, nullptr},
    {"GIF", "MarginY", kInt, "", 0, 0, 1500, kClamp, true, nullptr, &O::MarginY, nullptr},
    {"GIF", "Speed", kInt, "", 100, 10, 500, kClamp, true, nullptr, &O::Speed, nullptr},
    {"GIF", "FrameCount", kInt, "", 3, 0, 9, kDefault, true, nullptr, &O::FrameCount, nullptr},
    {"GIF", "Color", kInt, "", 4, 0, 6, kDefault, true, nullptr, &O::Color, nullptr},
    {"GIF", "Quality", kInt, "", 70, 20, 100, kClamp, true, nullptr, &O::Quality, nullptr},
    {"GIF", "Loop", kBool, "", 1, 0, 1, kDefault, true, nullptr, nullptr, &O::Loop},
    {"GIF", "MaxFrameCountAsk", kInt, "", 50, INT32_MIN, INT32_MAX, kDefault, false, nullptr,
     &O::MaxFrameCountAsk, nullptr},
    {"GIF", "WMPosX", kInt, "", 0, INT32_MIN, INT32_MAX, kDefault, true, nullptr, &O::WMPosX, nullptr},
    {"GIF", "WMPosY", kInt, "", 0, INT32_MIN, INT32_MAX, kDefault, true, nullptr, &O::WMPosY, nullptr},
    {"GIF", "WM", kText, "", 0, 0, 0, kDefault, true, &O::WM, nullptr, nullptr},
    {"LANGUAGE", "Default", kText, "English", 0, 0, 0, kDefault, true, &O::Language, nullptr, nullptr},
};

using M = TLegacyMessages;
const TLegacyMessageKey kMessageKeys[] = {
    {"MS_Error", "Error", &M::MS_Error},
    {"MS_ErrorLib", "Can not load library!", &M::MS_ErrorLib},
    {"MS_ReadyStr", "Ready", &M::MS_ReadyStr},
    {"MS_NAStr", "N/A", &M::MS_NAStr},
    {"MS_VideoWidth", "Frame Width", &M::MS_VideoWidth},
    {"MS_VideoHeight", "Frame Height", &M::MS_VideoHeight},
    {"MS_VideoDelay", "Frame Delay", &M::MS_VideoDelay},
    {"MS_Info", "Information", &M::MS_Info},
    {"MS_InfoCancel", "Really want to cancel?", &M::MS_InfoCancel},
    {"MS_InfoFrame", "More than 1% frames, do you really want to continue?", &M::MS_InfoFrame},
    {"MS_InfoSeek", "Can not seek to the point!", &M::MS_InfoSeek},
    {"MS_InfoFileErr", "Can not open the file!", &M::MS_InfoFileErr},
    {"MS_InfoDelete", "Remove the watermark, are you sure?", &M::MS_InfoDelete},
    {"MS_InfoSetClip", "Please set the start and end points of the video.", &M::MS_InfoSetClip},
    {"MS_InfoOpenFile", "Please open a video file.", &M::MS_InfoOpenFile},
    {"MS_Process1", "Processing......", &M::MS_Process1},
    {"MS_Process2", "Processing......", &M::MS_Process2},
    {"MS_Process3", "Processing......", &M::MS_Process3},
    {"MS_InfoHelp", "Can not open the help page!", &M::MS_InfoHelp},
    {"MS_InfoMargin", "The margin lies outside the scaled video. Please make it smaller.", &M::MS_InfoMargin},
};

} // namespace

std::span<const TLegacyOptionKey> LegacyOptionKeys() {
    return kOptionKeys;
}

TLegacyOptions::TLegacyOptions() {
    SetOptionDefaults<TLegacyOptions>(kOptionKeys, *this);
}

std::string LegacyWatermarkPicturePath(const std::string& appDir) {
    return appDir + "wp.png";
}

std::string LegacyTextWatermarkPath(const std::string& appDir) {
    return appDir + "w.tmp";
}

TLegacyOptions LoadLegacyOptions(const std::string& appDir) {
    TLegacyOptions options;
    try {
        const TIniFile ini(appDir + kLegacyOptionsFileName);
        ReadOptionTable<TLegacyOptions>(ini, kOptionKeys, options);
    } catch (const std::exception&) {
        return TLegacyOptions();
    }
    return options;
}

std::string LegacyWatermarkPictureToLoad(const std::string& appDir, const TLegacyOptions& options) {
    const std::string path = LegacyWatermarkPicturePath(appDir);
    return (!options.WM.empty() && FileExists(path)) ? path : std::string();
}

void SaveLegacyOptions(const std::string& appDir, const TLegacyOptions& options, bool hasWatermark,
                       const std::function<void(const std::string& path)>& saveWatermark) {
    // The picture goes first: when it cannot be written, the settings say there is no watermark
    // rather than pointing at an older picture, and the error is still shown.
    TLegacyOptions values = options;
    const std::string picture = LegacyWatermarkPicturePath(appDir);
    std::exception_ptr pictureError;
    if (hasWatermark) {
        try {
            if (saveWatermark)
                saveWatermark(picture);
            values.WM = kLegacyWatermarkKeyValue;
        } catch (const std::exception&) {
            pictureError = std::current_exception();
            hasWatermark = false;
        }
    }
    if (!hasWatermark) {
        values.WMPosX = values.WMPosY = 0;
        values.WM.clear();
        if (!pictureError)
            DeleteFile(picture);
    }
    TIniFile ini(appDir + kLegacyOptionsFileName);
    WriteOptionTable<TLegacyOptions>(ini, kOptionKeys, values);
    ini.UpdateFile();
    if (pictureError)
        std::rethrow_exception(pictureError);
}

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
