#pragma once
// A program's settings file as data: its options record and the list of keys (section, key, type,
// default, range, what an out-of-range number becomes, whether the program writes it, and the field of
// the record). Clipmint's list is in Settings.h; Clipmint Legacy brings its own record and list.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "platform/core/IniFile.h"

namespace clipmint {

enum class TOptionType { Text, Integer, Boolean };
// What a number outside [Min, Max] becomes: brought into the range (as the spin edits do) or the default.
enum class TOutOfRange { Clamp, UseDefault };

template <typename TOptions> struct TOptionKeyOf {
    const char* Section;
    const char* Key;
    TOptionType Type;
    const char* DefaultText; // Text keys
    int32_t DefaultNumber;   // Integer and Boolean keys (Boolean: 1 or 0)
    int32_t Min;
    int32_t Max;
    TOutOfRange OutOfRange;
    bool Written; // false: the program only reads the key, a hand-set value survives saves
    std::string TOptions::*TextField;
    int32_t TOptions::*IntegerField;
    bool TOptions::*BooleanField;

    // A number held to the key's range as the key says.
    int32_t InRange(int32_t v) const {
        if (v >= Min && v <= Max)
            return v;
        return OutOfRange == TOutOfRange::Clamp ? std::clamp(v, Min, Max) : DefaultNumber;
    }
};

// Every field of the record takes its key's default.
template <typename TOptions>
void SetOptionDefaults(std::span<const TOptionKeyOf<TOptions>> keys, TOptions& options) {
    for (const auto& k : keys) {
        switch (k.Type) {
        case TOptionType::Text:
            options.*k.TextField = k.DefaultText;
            break;
        case TOptionType::Integer:
            options.*k.IntegerField = k.DefaultNumber;
            break;
        case TOptionType::Boolean:
            options.*k.BooleanField = k.DefaultNumber != 0;
            break;
        }
    }
}

// Reads every key: a missing key or a value that is no number gives the default; a number outside
// its range is clamped or defaulted as the key says.
template <typename TOptions>
void ReadOptionTable(const TIniFile& ini, std::span<const TOptionKeyOf<TOptions>> keys, TOptions& options) {
    for (const auto& k : keys) {
        switch (k.Type) {
        case TOptionType::Text:
            options.*k.TextField = ini.ReadString(k.Section, k.Key, k.DefaultText);
            break;
        case TOptionType::Integer:
            options.*k.IntegerField = k.InRange(ini.ReadInteger(k.Section, k.Key, k.DefaultNumber));
            break;
        case TOptionType::Boolean:
            options.*k.BooleanField = ini.ReadBool(k.Section, k.Key, k.DefaultNumber != 0);
            break;
        }
    }
}

// Writes every key the program writes, in the list's order.
template <typename TOptions>
void WriteOptionTable(TIniFile& ini, std::span<const TOptionKeyOf<TOptions>> keys, const TOptions& options) {
    for (const auto& k : keys) {
        if (!k.Written)
            continue;
        switch (k.Type) {
        case TOptionType::Text:
            ini.WriteString(k.Section, k.Key, options.*k.TextField);
            break;
        case TOptionType::Integer:
            ini.WriteInteger(k.Section, k.Key, options.*k.IntegerField);
            break;
        case TOptionType::Boolean:
            ini.WriteBool(k.Section, k.Key, options.*k.BooleanField);
            break;
        }
    }
}

} // namespace clipmint
