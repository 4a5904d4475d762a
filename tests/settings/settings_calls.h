#pragma once

// The settings layer's calls that only tests make, built on the ones the
// program makes, and a save's outcome in words a test can compare.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/file_io.h"
#include "settings/profile_encoding.h"
#include "settings/profile_file.h"
#include "settings/profile_text.h"
#include "settings/settings_error.h"
#include "settings/splice.h"

namespace pictoclip {

// A path as UTF-8 text, for comparing with what a test expects (the
// standard's narrow form is the ANSI code page on Windows).
inline std::string PathToUtf8(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::string ReadProfileString(std::string_view content, std::string_view section,
                                     std::string_view key)
{
    const ProfileName name{section, key};
    return std::move(ReadProfileStrings(content, std::span(&name, 1)).front());
}

// Makes `splices` in `text` itself, from the last to the first, so that each
// place is still where it was.
inline void ApplySplices(std::string &text, std::span<const Splice> splices)
{
    for (auto s = splices.rbegin(); s != splices.rend(); ++s)
        text.replace(s->at, s->length, s->text);
}

inline void WriteProfileStrings(std::string &content, std::span<const ProfileValue> values)
{
    ApplySplices(content, ProfileSplices(content, values));
}

inline std::string WriteProfileString(std::string_view content, std::string_view section,
                                      std::string_view key, std::string_view value)
{
    std::string out(content);
    const ProfileValue one{section, key, value};
    WriteProfileStrings(out, std::span(&one, 1));
    return out;
}

// The whole of `text` in the encoding `as` was read in.
inline std::string EncodeProfileFile(std::string_view text, const ProfileText &as)
{
    if (!as.utf16)
        return std::string(text);
    const Splice whole{0, text.size(), std::string(text)};
    return EncodeSplices(text, std::span(&whole, 1)).front().text + as.oddByte;
}

// The file made to hold exactly `content`, as a save stores it.
inline void ReplaceFileContents(const std::filesystem::path &path, std::string_view content,
                                const LockWait &whileWaiting = {})
{
    EditFileContents(
        path,
        [&](std::string_view old) {
            return std::vector<Splice>{{0, old.size(), std::string(content)}};
        },
        whileWaiting);
}

inline std::string ReadKey(const ProfileFile &ini, std::string_view section, std::string_view key)
{
    return ReadProfileString(ini.ReadText().value_or(std::string()), section, key);
}

inline void WriteKey(ProfileFile ini, std::string_view section, std::string_view key,
                     std::string_view value)
{
    const ProfileValue one{section, key, value};
    ini.WriteStrings(std::span(&one, 1));
}

inline void WriteKey(ProfileFile ini, std::string_view section, std::string_view key,
                     std::int32_t value)
{
    WriteKey(std::move(ini), section, key, std::string_view(std::to_string(value)));
}

namespace test {

// "refused <path>", as a refused write of `file` reports it.
inline std::string Refused(const std::filesystem::path &file)
{
    return "refused " + PathToUtf8(file);
}

// "not an integer '<text>'", as a size text that does not convert reports it.
inline std::string NotAnInteger(std::string_view text)
{
    return "not an integer '" + std::string(text) + "'";
}

// What `save` came to: "(saved)", or one of the two above.
inline std::string SaveOutcome(const std::function<void()> &save)
{
    try {
        save();
    } catch (const WriteRefusedError &e) {
        return Refused(e.path());
    } catch (const NotAnIntegerError &e) {
        return NotAnInteger(e.text());
    }
    return "(saved)";
}

}  // namespace test
}  // namespace pictoclip
