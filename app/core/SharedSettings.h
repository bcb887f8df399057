#pragma once
// What the settings of both programs have in common: the keys they read and write alike, the
// watermark picture kept between runs, and the options a main window keeps outside its option
// controls. Each program's record names these fields alike (Speed, FrameCount, Color, Loop,
// MaxFrameCountAsk, WMPosX, WMPosY, WM, Language, Version); its list takes the shared rows among its
// own, in the order it writes them.
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <string>

#include "app/core/SettingsTable.h"
#include "platform/core/Stream.h"

namespace clipmint {

// The rows both programs' lists hold, for either program's record. The speed range is its spin
// edit's; the item indexes those of the two lists ("1/4" and "64 color" are the defaults).
template <typename O> struct TSharedOptionKeys {
    static constexpr auto Speed = IntegerKey("GIF", "Speed", &O::Speed, 100, 10, 500, TOutOfRange::Clamp);
    static constexpr auto FrameCount =
        IntegerKey("GIF", "FrameCount", &O::FrameCount, 3, 0, 9, TOutOfRange::UseDefault);
    static constexpr auto Color = IntegerKey("GIF", "Color", &O::Color, 4, 0, 6, TOutOfRange::UseDefault);
    static constexpr auto Loop = BooleanKey("GIF", "Loop", &O::Loop, true);
    static constexpr auto WMPosX = IntegerKey("GIF", "WMPosX", &O::WMPosX, 0);
    static constexpr auto WMPosY = IntegerKey("GIF", "WMPosY", &O::WMPosY, 0);
    static constexpr auto WM = TextKey("GIF", "WM", &O::WM, "");
    static constexpr auto Language = TextKey("LANGUAGE", "Default", &O::Language, "English");
};

// The picture to load as the watermark at start-up: picturePath when WM is not empty and the file
// exists, otherwise empty (no watermark); a picture that then fails to load means no watermark too.
template <typename O> std::string KeptWatermarkPicture(const std::string& picturePath, const O& options) {
    return (!options.WM.empty() && FileExists(picturePath)) ? picturePath : std::string();
}

// Writes the watermark picture to the path given.
using TWatermarkSaver = std::function<void(const std::string& path)>;

// The watermark part of saving the options, before the file is written. With a watermark, save writes
// the picture at picturePath (its folder made first) and WM records keyValue; without one the keys
// record none (position 0, 0, WM empty) and a left-over picture at picturePath is deleted. When save
// fails, or there is no saver, the keys record none and the picture is left; save's error is returned
// (null otherwise).
template <typename O>
std::exception_ptr KeepWatermarkPicture(O& values, bool hasWatermark, const TWatermarkSaver& save,
                                        const std::string& picturePath, const char* keyValue) {
    std::exception_ptr error;
    if (hasWatermark && save) {
        try {
            CreateFolderFor(picturePath);
            save(picturePath);
            values.WM = keyValue;
            return nullptr;
        } catch (const std::exception&) {
            error = std::current_exception();
        }
    }
    values.WMPosX = values.WMPosY = 0;
    values.WM.clear();
    if (!hasWatermark)
        DeleteFile(picturePath);
    return error;
}

// The options a main window keeps outside its option controls: the interface language and the version
// shown in the title, the save question's frame-count limit and the watermark position.
struct TWindowOptions {
    QString Language;
    QString Version;
    int32_t MaxFrameCountAsk = 0;
    int32_t WMPosX = 0;
    int32_t WMPosY = 0;
};

template <typename O> TWindowOptions WindowOptionsOf(const O& options) {
    return {QString::fromStdString(options.Language), QString::fromStdString(options.Version),
            options.MaxFrameCountAsk, options.WMPosX, options.WMPosY};
}

template <typename O> void PutWindowOptions(const TWindowOptions& window, O& options) {
    options.Language = window.Language.toStdString();
    options.Version = window.Version.toStdString();
    options.MaxFrameCountAsk = window.MaxFrameCountAsk;
    options.WMPosX = window.WMPosX;
    options.WMPosY = window.WMPosY;
}

// How both programs save their settings: the watermark part first (KeepWatermarkPicture), then the
// settings file, written whatever became of the picture (safely: a failure leaves the old file as it
// was). What could be written is; then the first error met is raised, the picture's, else the file's.
template <typename O>
void WriteOptionsWithWatermark(const std::string& fileName, TOptionListOf<O> keys, O values,
                               bool hasWatermark, const TWatermarkSaver& save, const std::string& picturePath,
                               const char* keyValue) {
    const std::exception_ptr pictureError =
        KeepWatermarkPicture(values, hasWatermark, save, picturePath, keyValue);
    try {
        WriteOptionFile<O>(fileName, keys, values);
    } catch (...) {
        if (!pictureError)
            throw;
    }
    if (pictureError)
        std::rethrow_exception(pictureError);
}

} // namespace clipmint
