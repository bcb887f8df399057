#include "app/core/Messages.h"

namespace clipmint {

namespace {
using M = TMessages;
const TMessageKey kMessageKeys[] = {
    {"MS_Error", "Error", &M::MS_Error},
    {"MS_ErrorLib", "Can not load library!", &M::MS_ErrorLib},
    {"MS_Success", "The GIF file was created successfully.", &M::MS_Success},
    {"MS_ReadyStr", "Ready", &M::MS_ReadyStr},
    {"MS_NAStr", "N/A", &M::MS_NAStr},
    {"MS_VideoWidth", "Frame Width", &M::MS_VideoWidth},
    {"MS_VideoHeight", "Frame Height", &M::MS_VideoHeight},
    {"MS_VideoDelay", "Frame Delay", &M::MS_VideoDelay},
    {"MS_Info", "Information", &M::MS_Info},
    {"MS_InfoCancel", "Really want to cancel?", &M::MS_InfoCancel},
    {"MS_InfoFrame", "More than 1% frames, too many frames can make Gif files too large.", &M::MS_InfoFrame},
    {"MS_InfoWH",
     "A large width or height will make the Gif file too large and will affect the processing speed.",
     &M::MS_InfoWH},
    {"MS_Continue", "Do you really want to continue?", &M::MS_Continue},
    {"MS_InfoSeek", "Can not seek to the point!", &M::MS_InfoSeek},
    {"MS_InfoFileErr", "Can not open the file!", &M::MS_InfoFileErr},
    {"MS_InfoDelete", "Remove the watermark, are you sure?", &M::MS_InfoDelete},
    {"MS_InfoSetClip", "Please set the start and end points of the video.", &M::MS_InfoSetClip},
    {"MS_InfoOpenFile", "Please open a video file.", &M::MS_InfoOpenFile},
    {"MS_Process1", "Locating......", &M::MS_Process1},
    {"MS_Process2", "Processing......", &M::MS_Process2},
    {"MS_Process3", "Compressing......", &M::MS_Process3},
    {"MS_Process4", "Saving......", &M::MS_Process4},
    {"MS_Len", "Length", &M::MS_Len},
    {"MS_InfoHelp", "Can not open the help page!", &M::MS_InfoHelp},
};
} // namespace

TMessages::TMessages() {
    SetMessageDefaults<TMessages>(kMessageKeys, *this);
}

std::span<const TMessageKey> MessageKeys() {
    return kMessageKeys;
}

void LoadMessages(const TIniFile& languageFile, TMessages& messages) {
    LoadMessageTable<TMessages>(languageFile, kMessageKeys, messages);
}

void LoadMessages(const std::string& fileName, TMessages& messages) {
    LoadMessageTable<TMessages>(fileName, kMessageKeys, messages);
}

} // namespace clipmint
