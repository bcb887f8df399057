#pragma once
// Clipmint Legacy's Options.ini and message table as data on the shared tables: its options record
// with the keys it reads and writes (among them the rows of SharedSettings.h), and its 20 message
// texts (the 15 shared ones and its own).
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "app/core/MessageTable.h"
#include "app/core/SettingsTable.h"
#include "app/core/SharedSettings.h"

namespace clipmint::legacy {

// The values of the legacy Options.ini. A default-constructed object holds the defaults.
struct TLegacyOptions {
    TLegacyOptions();

    std::string Language;         // LANGUAGE/Default
    std::string Version;          // GIF/Version: shown in the window title; only read
    int32_t Scale = 0;            // SpinEditScale, percent
    int32_t Width = 0;            // SpinEditWidth
    int32_t Height = 0;           // SpinEditHeight
    bool Stretch = false;         // CheckBoxStretch
    int32_t MarginX = 0;          // SpinEditX
    int32_t MarginY = 0;          // SpinEditY
    int32_t Speed = 0;            // SpinEditSpeed
    int32_t FrameCount = 0;       // ComboBoxFrameCount item index
    int32_t Color = 0;            // ComboBoxColor item index
    bool Loop = false;            // the check box LabelGifLoop
    int32_t Quality = 0;          // SpinEditQuality: the tolerance of the inter-frame difference
    int32_t MaxFrameCountAsk = 0; // frame count above which saving asks first; only read
    int32_t WMPosX = 0;
    int32_t WMPosY = 0;
    std::string WM; // not empty: a watermark picture was saved (always wp.png in the program folder)
};

using TLegacyOptionKey = TOptionKeyOf<TLegacyOptions>;

// In the order SaveLegacyOptions writes them: section GIF first, then LANGUAGE.
std::span<const TLegacyOptionKey> LegacyOptionKeys();

inline constexpr const char* kLegacyOptionsFileName = "Options.ini";
inline constexpr const char* kLegacyWatermarkKeyValue = "wp.png";

// appDir + "wp.png": where the watermark picture is kept, whatever GIF/WM says.
std::string LegacyWatermarkPicturePath(const std::string& appDir);
// appDir + "w.tmp": the text-watermark design.
std::string LegacyTextWatermarkPath(const std::string& appDir);

// Reads appDir + "Options.ini"; a missing or unreadable file, a missing key or a value that is no
// number gives the defaults, a number outside a spin edit's range is brought into it. Never throws.
TLegacyOptions LoadLegacyOptions(const std::string& appDir);

// Writes the watermark picture and appDir + "Options.ini" safely (a temporary file, then a rename; other
// keys and lines stay): with a watermark (hasWatermark) saveWatermark stores it at
// LegacyWatermarkPicturePath; without one the keys record none and a left-over picture is deleted.
// Options.ini is written either way. Then raises the first error met (the picture's, else the settings
// file's), as both programs' saves do; the caller shows it.
void SaveLegacyOptions(const std::string& appDir, const TLegacyOptions& options, bool hasWatermark,
                       const TWatermarkSaver& saveWatermark);

// The legacy message table: every text holds its English default until a language file is read.
struct TLegacyMessages {
    TLegacyMessages();

    std::string MS_Error, MS_ErrorLib, MS_ReadyStr, MS_NAStr, MS_VideoWidth, MS_VideoHeight, MS_VideoDelay,
        MS_Info, MS_InfoCancel, MS_InfoFrame, MS_InfoSeek, MS_InfoFileErr, MS_InfoDelete, MS_InfoSetClip,
        MS_InfoOpenFile, MS_Process1, MS_Process2, MS_Process3, MS_InfoHelp, MS_InfoMargin;
};

using TLegacyMessageKey = TMessageKeyOf<TLegacyMessages>;

// The 20 keys: the 15 both programs share, then the legacy program's own.
std::span<const TLegacyMessageKey> LegacyMessageKeys();

// Reads the section "Messages" of a language file; a missing file, section or key gives the default.
void LoadLegacyMessages(const std::string& fileName, TLegacyMessages& messages);

} // namespace clipmint::legacy
