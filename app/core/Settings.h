#pragma once
// Options.ini: the program's settings, read once at start-up and written once at exit. Every key, its
// type, range and default is listed once, in kOptionKeys (its rows shared with Clipmint Legacy in
// SharedSettings.h); the window maps TClipmintOptions onto its controls and fields.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "app/core/SettingsTable.h"
#include "app/core/SharedSettings.h"

namespace clipmint {

// The values of Options.ini. A default-constructed object holds the defaults of kOptionKeys.
struct TClipmintOptions {
    TClipmintOptions();

    std::string Language;         // LANGUAGE/Default: the interface language
    std::string Version;          // GIF/Version: shown in the window title; only read
    int32_t Scale = 0;            // SpinEditScale
    int32_t Speed = 0;            // SpinEditSpeed
    int32_t FrameCount = 0;       // ComboBoxFrameCount item index
    int32_t Color = 0;            // ComboBoxColor item index
    bool Loop = false;            // the check box LabelGifLoop
    int32_t MaxFrameCountAsk = 0; // frame count above which saving asks first; only read
    int32_t MaxWHAsk = 0;         // GIF width or height above which saving asks first; only read
    int32_t WMPosX = 0;           // watermark position in GIF-frame pixels
    int32_t WMPosY = 0;
    std::string WM; // not empty: a watermark picture was saved (always Temp/wp.png)
};

using TOptionKey = TOptionKeyOf<TClipmintOptions>;

// In the order SaveOptions writes them: on a new file, section GIF comes first, then LANGUAGE.
std::span<const TOptionKey> OptionKeys();

inline constexpr const char* kOptionsFileName = "Options.ini";
// The value of GIF/WM while a watermark picture is saved (a Windows-style path, kept for old files).
inline constexpr const char* kWatermarkKeyValue = "Temp\\wp.png";

// appDir + "Temp/wp.png": where the watermark picture is kept, whatever GIF/WM says.
std::string WatermarkPicturePath(const std::string& appDir);

// Reads appDir + "Options.ini". A missing, unreadable or oversized file, a missing key or a value that
// is no number gives the defaults; a number outside its key's range is clamped or defaulted as the
// table says. Never throws.
TClipmintOptions LoadOptions(const std::string& appDir);

// Writes appDir + "Options.ini" (safely: a temporary file, then a rename) with every written key of
// the table; other keys and lines of the file stay. With a watermark (hasWatermark), the Temp folder
// is made when it is missing and saveWatermark stores the picture at WatermarkPicturePath first;
// without one, or when that fails, the keys record no watermark (position 0, 0, WM empty), and
// without one a left-over picture is deleted. Options.ini is written either way. Then raises the first
// error met (the picture's, else the settings file's), as both programs' saves do.
void SaveOptions(const std::string& appDir, const TClipmintOptions& options, bool hasWatermark,
                 const TWatermarkSaver& saveWatermark);

} // namespace clipmint
