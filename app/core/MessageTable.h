#pragma once
// A program's message table as data: its record of texts and the list of keys (name in the section
// "Messages" of a language file, English default, field of the record). The texts both programs show
// alike are listed once, in SharedMessageKeys; each program's list joins them with its own rows
// (Clipmint's in Messages.cpp, Clipmint Legacy's in LegacySettings.cpp).
#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <span>
#include <string>

#include "platform/core/IniFile.h"

namespace clipmint {

template <typename TRecord> struct TMessageKeyOf {
    const char* Key;
    const char* Default;
    std::string TRecord::*Field;
};

inline constexpr const char* kMessagesSection = "Messages";

// The texts both programs show under the same key with the same English default, for either
// program's record (which names these fields alike).
template <typename M> constexpr std::array<TMessageKeyOf<M>, 15> SharedMessageKeys() {
    return {{
        {"MS_Error", "Error", &M::MS_Error},
        {"MS_ErrorLib", "Can not load library!", &M::MS_ErrorLib},
        {"MS_ReadyStr", "Ready", &M::MS_ReadyStr},
        {"MS_NAStr", "N/A", &M::MS_NAStr},
        {"MS_VideoWidth", "Frame Width", &M::MS_VideoWidth},
        {"MS_VideoHeight", "Frame Height", &M::MS_VideoHeight},
        {"MS_VideoDelay", "Frame Delay", &M::MS_VideoDelay},
        {"MS_Info", "Information", &M::MS_Info},
        {"MS_InfoCancel", "Really want to cancel?", &M::MS_InfoCancel},
        {"MS_InfoSeek", "Can not seek to the point!", &M::MS_InfoSeek},
        {"MS_InfoFileErr", "Can not open the file!", &M::MS_InfoFileErr},
        {"MS_InfoDelete", "Remove the watermark, are you sure?", &M::MS_InfoDelete},
        {"MS_InfoSetClip", "Please set the start and end points of the video.", &M::MS_InfoSetClip},
        {"MS_InfoOpenFile", "Please open a video file.", &M::MS_InfoOpenFile},
        {"MS_InfoHelp", "Can not open the help page!", &M::MS_InfoHelp},
    }};
}

// A program's whole list: the shared rows, then its own.
template <typename M, size_t NOwn>
constexpr std::array<TMessageKeyOf<M>, 15 + NOwn> WithSharedMessageKeys(const TMessageKeyOf<M> (&own)[NOwn]) {
    const auto shared = SharedMessageKeys<M>();
    std::array<TMessageKeyOf<M>, 15 + NOwn> all{};
    std::copy(shared.begin(), shared.end(), all.begin());
    std::copy(own, own + NOwn, all.begin() + 15);
    return all;
}

// Every text of the record takes its English default.
template <typename TRecord>
void SetMessageDefaults(std::span<const TMessageKeyOf<TRecord>> keys, TRecord& messages) {
    for (const auto& k : keys)
        messages.*k.Field = k.Default;
}

// Reads every key of the section "Messages"; a key that is missing or has an empty value takes its
// English default.
template <typename TRecord>
void LoadMessageTable(const TIniFile& languageFile, std::span<const TMessageKeyOf<TRecord>> keys,
                      TRecord& messages) {
    for (const auto& k : keys) {
        std::string text = languageFile.ReadString(kMessagesSection, k.Key, k.Default);
        messages.*k.Field = text.empty() ? std::string(k.Default) : std::move(text);
    }
}

// The same from a file; a file that cannot be read gives the defaults. Never throws.
template <typename TRecord>
void LoadMessageTable(const std::string& fileName, std::span<const TMessageKeyOf<TRecord>> keys,
                      TRecord& messages) {
    try {
        LoadMessageTable(TIniFile(fileName), keys, messages);
    } catch (const std::exception&) {
        SetMessageDefaults(keys, messages);
    }
}

} // namespace clipmint
