#pragma once
// A program's settings file as data: its options record and the list of its keys, one typed row a key.
// A row is made by TextKey, IntegerKey or BooleanKey from the key's section and name, the field of the
// record it fills and its default (an integer key also its range and what a number outside it
// becomes); the field's type picks the row's type, so a row cannot name a field of another type.
// ReadOnly(row) is a key the program reads but never writes: a hand-set value survives saves.
// Clipmint's list is in Settings.cpp, Clipmint Legacy's in LegacySettings.cpp; the rows both share
// are in SharedSettings.h.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/core/IniFile.h"

namespace clipmint {

// What a number outside [Min, Max] becomes: brought into the range (as the spin edits do) or the default.
enum class TOutOfRange { Clamp, UseDefault };

// Where a key stands in the file, and whether the program writes it.
struct TOptionPlace {
    const char* Section;
    const char* Name;
    bool Written = true;
};

template <typename TOptions> struct TTextKey : TOptionPlace {
    std::string TOptions::*Field;
    const char* Default;

    void SetDefault(TOptions& options) const { options.*Field = Default; }
    void Read(const TIniFile& ini, TOptions& options) const {
        options.*Field = ini.ReadString(Section, Name, Default);
    }
    void Write(TIniFile& ini, const TOptions& options) const {
        ini.WriteString(Section, Name, options.*Field);
    }
};

template <typename TOptions> struct TIntegerKey : TOptionPlace {
    int32_t TOptions::*Field;
    int32_t Default;
    int32_t Min;
    int32_t Max;
    TOutOfRange OutOfRange;

    // A number held to the key's range as the key says.
    int32_t InRange(int32_t v) const {
        if (v >= Min && v <= Max)
            return v;
        return OutOfRange == TOutOfRange::Clamp ? std::clamp(v, Min, Max) : Default;
    }
    void SetDefault(TOptions& options) const { options.*Field = Default; }
    void Read(const TIniFile& ini, TOptions& options) const {
        options.*Field = InRange(ini.ReadInteger(Section, Name, Default));
    }
    void Write(TIniFile& ini, const TOptions& options) const {
        ini.WriteInteger(Section, Name, options.*Field);
    }
};

template <typename TOptions> struct TBooleanKey : TOptionPlace {
    bool TOptions::*Field;
    bool Default;

    void SetDefault(TOptions& options) const { options.*Field = Default; }
    void Read(const TIniFile& ini, TOptions& options) const {
        options.*Field = ini.ReadBool(Section, Name, Default);
    }
    void Write(TIniFile& ini, const TOptions& options) const { ini.WriteBool(Section, Name, options.*Field); }
};

// One row of a program's list.
template <typename TOptions>
using TOptionKeyOf = std::variant<TTextKey<TOptions>, TIntegerKey<TOptions>, TBooleanKey<TOptions>>;

template <typename TOptions>
constexpr TTextKey<TOptions> TextKey(const char* section, const char* name, std::string TOptions::*field,
                                     const char* defaultText) {
    return {{section, name}, field, defaultText};
}

template <typename TOptions>
constexpr TIntegerKey<TOptions> IntegerKey(const char* section, const char* name, int32_t TOptions::*field,
                                           int32_t defaultNumber, int32_t min, int32_t max,
                                           TOutOfRange outOfRange) {
    return {{section, name}, field, defaultNumber, min, max, outOfRange};
}

// An integer key that takes any number.
template <typename TOptions>
constexpr TIntegerKey<TOptions> IntegerKey(const char* section, const char* name, int32_t TOptions::*field,
                                           int32_t defaultNumber) {
    return IntegerKey(section, name, field, defaultNumber, INT32_MIN, INT32_MAX, TOutOfRange::UseDefault);
}

template <typename TOptions>
constexpr TBooleanKey<TOptions> BooleanKey(const char* section, const char* name, bool TOptions::*field,
                                           bool defaultValue) {
    return {{section, name}, field, defaultValue};
}

// The row of a key the program reads and never writes.
template <typename TKey> constexpr TKey ReadOnly(TKey key) {
    key.Written = false;
    return key;
}

// The section, name and written flag of any row.
template <typename TOptions> const TOptionPlace& PlaceOf(const TOptionKeyOf<TOptions>& key) {
    return std::visit([](const TOptionPlace& k) -> const TOptionPlace& { return k; }, key);
}

// A program's list of rows; the functions below take the record's type from the record they fill.
template <typename TOptions>
using TOptionListOf = std::span<const TOptionKeyOf<std::type_identity_t<TOptions>>>;

// Every field of the record takes its key's default.
template <typename TOptions> void SetOptionDefaults(TOptionListOf<TOptions> keys, TOptions& options) {
    for (const auto& key : keys)
        std::visit([&](const auto& k) { k.SetDefault(options); }, key);
}

// Reads every key: a missing key or a value that is no number gives the default; a number outside
// its range is clamped or defaulted as the key says.
template <typename TOptions>
void ReadOptionTable(const TIniFile& ini, TOptionListOf<TOptions> keys, TOptions& options) {
    for (const auto& key : keys)
        std::visit([&](const auto& k) { k.Read(ini, options); }, key);
}

// Writes every key the program writes, in the list's order.
template <typename TOptions>
void WriteOptionTable(TIniFile& ini, TOptionListOf<TOptions> keys, const TOptions& options) {
    for (const auto& key : keys)
        std::visit(
            [&](const auto& k) {
                if (k.Written)
                    k.Write(ini, options);
            },
            key);
}

// Reads the file; a missing, unreadable or oversized file gives every default. Never throws.
template <typename TOptions>
TOptions ReadOptionFile(const std::string& fileName, TOptionListOf<TOptions> keys) {
    TOptions options;
    try {
        const TIniFile ini(fileName);
        ReadOptionTable(ini, keys, options);
    } catch (const std::exception&) {
        return TOptions();
    }
    return options;
}

// Writes the keys the program writes into the file, safely (a temporary file, then a rename); other
// keys and lines of the file stay. Raises what the file raises, leaving it as it was.
template <typename TOptions>
void WriteOptionFile(const std::string& fileName, TOptionListOf<TOptions> keys, const TOptions& options) {
    TIniFile ini(fileName);
    WriteOptionTable(ini, keys, options);
    ini.UpdateFile();
}

} // namespace clipmint
