#pragma once
// The message table: the texts of the message boxes, the progress panel and the clip labels, each
// under a key of a language file's section "Messages" and with a built-in English default.
#include <span>
#include <string>

#include "app/core/MessageTable.h"

namespace clipmint {

// A default-constructed table holds the English defaults, so that no text is ever empty.
struct TMessages {
    TMessages();

    std::string MS_Error, MS_ErrorLib, MS_Success, MS_ReadyStr, MS_NAStr, MS_VideoWidth, MS_VideoHeight,
        MS_VideoDelay, MS_Info, MS_InfoCancel, MS_InfoFrame, MS_InfoWH, MS_Continue, MS_InfoSeek,
        MS_InfoFileErr, MS_InfoDelete, MS_InfoSetClip, MS_InfoOpenFile, MS_Process1, MS_Process2, MS_Process3,
        MS_Process4, MS_Len, MS_InfoHelp;
};

using TMessageKey = TMessageKeyOf<TMessages>;

// The 24 keys: the 15 both programs share, then Clipmint's own.
std::span<const TMessageKey> MessageKeys();

// Reads every key of the section "Messages"; a key that is missing or has an empty value takes its
// English default.
void LoadMessages(const TIniFile& languageFile, TMessages& messages);
// The same from a file; a file that cannot be read gives the defaults. Never throws.
void LoadMessages(const std::string& fileName, TMessages& messages);

} // namespace clipmint
