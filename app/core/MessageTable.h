#pragma once
// A program's message table as data: its record of texts and the list of keys (name in the section
// "Messages" of a language file, English default, field of the record). Clipmint's list is in
// Messages.h; Clipmint Legacy brings its own record and list.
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
