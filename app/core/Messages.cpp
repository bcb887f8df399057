/*
 * Builds Clipmint's message key list at compile time, the shared rows followed by its own. The
 * constructor and both loaders go through that one list, so defaults and loading cover the same 24
 * keys.
 */
#include "app/core/Messages.h"

#include <array>

namespace clipmint {

namespace {
using M = TMessages;
// Clipmint's own texts, after the shared ones.
constexpr auto kMessageKeys = WithSharedMessageKeys<M>({
    {"MS_Success", "The GIF file was created successfully.", &M::MS_Success},
    {"MS_InfoFrame", "More than 1% frames, too many frames can make Gif files too large.", &M::MS_InfoFrame},
    {"MS_InfoWH",
     "A large width or height will make the Gif file too large and will affect the processing speed.",
     &M::MS_InfoWH},
    {"MS_Continue", "Do you really want to continue?", &M::MS_Continue},
    {"MS_Process1", "Locating......", &M::MS_Process1},
    {"MS_Process2", "Processing......", &M::MS_Process2},
    {"MS_Process3", "Compressing......", &M::MS_Process3},
    {"MS_Process4", "Saving......", &M::MS_Process4},
    {"MS_Len", "Length", &M::MS_Len},
});
} // namespace

TMessages::TMessages() {
    // The template argument is spelled out because a std::array is not deduced as a std::span
    // parameter.
    SetMessageDefaults<TMessages>(kMessageKeys, *this);
}

std::span<const TMessageKey> MessageKeys() {
    // The span views a namespace-scope constexpr array, so it stays valid for the program's whole
    // run.
    return kMessageKeys;
}

void LoadMessages(const TIniFile& languageFile, TMessages& messages) {
    LoadMessageTable<TMessages>(languageFile, kMessageKeys, messages);
}

void LoadMessages(const std::string& fileName, TMessages& messages) {
    LoadMessageTable<TMessages>(fileName, kMessageKeys, messages);
}

} // namespace clipmint
