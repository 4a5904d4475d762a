// Arbitrary bytes as a settings file: reading never crashes or hangs and
// finds what a plain reading of the rules, line by line, finds; values just
// written read back as written, in one pass as one at a time, and a write
// changes no other key; a file's text survives decoding and encoding byte for
// byte; through a real file, a save stores what it was given.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "settings/integer_syntax.h"
#include "settings/profile_encoding.h"
#include "settings/profile_file.h"
#include "settings/profile_text.h"
#include "settings/settings.h"
#include "tests/settings/settings_calls.h"

namespace {

using namespace pictoclip;

constexpr ProfileName kNames[] = {
    {"Form", "Left"}, {"Form", "Top"},   {"Font", "Size"}, {"FORM", "left"},
    {"font", "SIZE"}, {"Other", "Size"}, {"Form", "Size"}, {"A b", "c.d"},
};

std::string Lowered(std::string_view s)
{
    std::string out(s);
    for (char &c : out) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return out;
}

bool SameName(const ProfileName &a, const ProfileName &b)
{
    return Lowered(a.section) == Lowered(b.section) && Lowered(a.key) == Lowered(b.key);
}

std::string_view Trimmed(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view()
                                           : s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The reading rules, as plainly as they can be put: each line on its own, in
// the first section of the name, the first line of the key.
std::string ReadAsTheRulesSay(std::string_view content, const ProfileName &name)
{
    if (content.starts_with("\xEF\xBB\xBF"))
        content.remove_prefix(3);
    bool inSection = false;
    for (std::size_t pos = 0; pos < content.size();) {
        const std::size_t end = std::min(content.find_first_of("\r\n", pos), content.size());
        const std::string_view line = Trimmed(content.substr(pos, end - pos));
        pos = end + (content.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (line.empty())
            continue;
        if (line.front() == '[' && line.find(']') != std::string_view::npos) {
            if (inSection)
                return {};
            inSection =
                Lowered(Trimmed(line.substr(1, line.find(']') - 1))) == Lowered(name.section);
            continue;
        }
        if (!inSection || line.front() == ';' || line.front() == '#' ||
            Lowered(Trimmed(line.substr(0, line.find('=')))) != Lowered(name.key))
            continue;
        if (line.find('=') == std::string_view::npos)
            return {};
        std::string_view value = line.substr(line.find('=') + 1);
        value = Trimmed(value.substr(0, value.find('\0')));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value.substr(0, kMaxProfileValue));
    }
    return {};
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// A folder of this process's own for the file round trip; on tmpfs where
// there is one, since every write is flushed to the disk.
std::filesystem::path ScratchFolder()
{
    const std::filesystem::path shm = "/dev/shm";
    const auto base =
        std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    return base / ("pictoclip-fuzz-" + std::to_string(getpid()));
}

std::int32_t NumberAt(const std::uint8_t *data, std::size_t size, std::size_t at)
{
    if (size < at + 4)
        return std::int32_t(size + at);
    return std::int32_t(std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 |
                        std::uint32_t(data[at + 2]) << 8 | data[at + 3]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char *>(data), size);

    // The reader that loading uses, all names in one pass.
    const std::vector<std::string> before = ReadProfileStrings(content, kNames);
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        Check(before[i] == ReadAsTheRulesSay(content, kNames[i]));
        Check(before[i].size() <= kMaxProfileValue);
        (void)ReadInteger(before[i], 20);
    }
    if (const auto value = TryParseInt(content))
        Check(TryParseInt(std::to_string(*value)) == value);

    const ProfileText decoded = DecodeProfileFile(std::string(content));
    Check(EncodeProfileFile(decoded.text, decoded) == content);

    const std::uint8_t pick = size > 0 ? data[0] : 0;
    const ProfileName &target = kNames[pick % std::size(kNames)];
    const std::int32_t number = NumberAt(data, size, 1);
    const std::string value = std::to_string(number);

    const std::string written = WriteProfileString(content, target.section, target.key, value);
    Check(ReadProfileString(written, target.section, target.key) == value);
    Check(WriteProfileString(written, target.section, target.key, value) == written);
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (!SameName(kNames[i], target))
            Check(ReadProfileString(written, kNames[i].section, kNames[i].key) == before[i]);
    }

    // What a save writes, in one pass and one at a time alike: the same
    // bytes, unless a lone CR (which a written line may end with) meets an
    // LF there, but the same values always.
    const std::string left = std::to_string(NumberAt(data, size, 5));
    const std::string top = std::to_string(NumberAt(data, size, 9));
    const ProfileValue saved[] = {
        {"Form", "Left", left}, {"Form", "Top", top}, {"Font", "Size", value}};
    std::string atOnce(content);
    WriteProfileStrings(atOnce, saved);
    std::string inTurn(content);
    for (const ProfileValue &v : saved)
        inTurn = WriteProfileString(inTurn, v.section, v.key, v.value);
    bool loneCr = false;
    for (std::size_t at = content.find('\r'); at != std::string_view::npos && !loneCr;
         at = content.find('\r', at + 1))
        loneCr = content.compare(at, 2, "\r\n") != 0;
    Check(atOnce == inTurn || loneCr);
    const std::vector<std::string> afterAtOnce = ReadProfileStrings(atOnce, kNames);
    Check(afterAtOnce == ReadProfileStrings(inTurn, kNames));
    Check(ReadProfileString(atOnce, "Form", "Left") == left &&
          ReadProfileString(atOnce, "Form", "Top") == top &&
          ReadProfileString(atOnce, "Font", "Size") == value);

    // The same save over the input as a UTF-16 file: the file's bytes with
    // the splices of its text made, encoded, are the whole text encoded.
    {
        const std::string file = "\xFF\xFE" + std::string(content);
        const ProfileText text = DecodeProfileFile(file);
        const std::vector<Splice> splices = ProfileSplices(text.text, saved);
        const std::vector<Splice> fileSplices = EncodeSplices(text.text, splices);
        std::string spliced;
        for (const std::string_view piece : SplicedPieces(file, fileSplices)) spliced += piece;
        std::string edited = text.text;
        ApplySplices(edited, splices);
        Check(spliced == EncodeProfileFile(edited, text));
    }

    // Now and then the same through a real file.
    if ((pick & 0x70) == 0) {
        const std::filesystem::path folder = ScratchFolder();
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "pictoclip.ini";
        {
            std::ofstream out(file, std::ios::binary);
            // Half the time as UTF-16, which the byte-order mark selects.
            if (pick & 0x08)
                out.write("\xFF\xFE", 2);
            out.write(content.data(), std::streamsize(size));
        }
        // A second name makes the write happen in place.
        if (pick & 0x04)
            std::filesystem::create_hard_link(file, folder / "other.ini");
        ProfileFile ini(file);
        const std::string other = ReadKey(ini, "Other", "Size");
        if (pick & 0x80) {
            SaveSettings(file, {NumberAt(data, size, 5), NumberAt(data, size, 9), value});
            const Settings back = LoadSettings(file);
            Check(back.left == NumberAt(data, size, 5) && back.top == NumberAt(data, size, 9) &&
                  back.size == number);
            Check(ReadKey(ini, "Other", "Size") == other);
        } else {
            WriteKey(ini, target.section, target.key, number);
            Check(ReadInteger(ReadKey(ini, target.section, target.key), 0) == number);
            if (!SameName(target, {"Other", "Size"}))
                Check(ReadKey(ini, "Other", "Size") == other);
        }
        std::filesystem::remove_all(folder);
    }
    return 0;
}
