// Arbitrary bytes as a settings file: reading never crashes or hangs, a value
// just written reads back as written, and a write changes no other key; a
// file's text survives decoding and encoding byte for byte.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "settings/integer_syntax.h"
#include "settings/profile_encoding.h"
#include "settings/profile_file.h"
#include "settings/profile_text.h"

namespace {

using namespace pictoclip;

struct Name {
    std::string_view section;
    std::string_view key;
};

constexpr Name kNames[] = {
    {"Form", "Left"}, {"Form", "Top"},   {"Font", "Size"}, {"FORM", "left"},
    {"font", "SIZE"}, {"Other", "Size"}, {"Form", "Size"}, {"A b", "c.d"},
};

bool SameName(const Name &a, const Name &b)
{
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char &c : out) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        return out;
    };
    return lower(a.section) == lower(b.section) && lower(a.key) == lower(b.key);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char *>(data), size);

    std::string before[std::size(kNames)];
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        before[i] = ReadProfileString(content, kNames[i].section, kNames[i].key);
        Check(before[i].size() <= kMaxProfileValue);
        (void)ReadInteger(before[i], 20);
    }
    if (const auto value = TryParseInt(content))
        Check(TryParseInt(std::to_string(*value)) == value);

    const ProfileText decoded = DecodeProfileFile(std::string(content));
    Check(EncodeProfileFile(decoded.text, decoded) == content);

    const std::uint8_t pick = size > 0 ? data[0] : 0;
    const Name &target = kNames[pick % std::size(kNames)];
    const std::int32_t number =
        size >= 5 ? std::int32_t(std::uint32_t(data[1]) << 24 | std::uint32_t(data[2]) << 16 |
                                 std::uint32_t(data[3]) << 8 | data[4])
                  : std::int32_t(size);
    const std::string value = std::to_string(number);

    const std::string written = WriteProfileString(content, target.section, target.key, value);
    Check(ReadProfileString(written, target.section, target.key) == value);
    Check(WriteProfileString(written, target.section, target.key, value) == written);
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (!SameName(kNames[i], target))
            Check(ReadProfileString(written, kNames[i].section, kNames[i].key) == before[i]);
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
        const std::string other = ini.ReadString("Other", "Size");
        ini.WriteInteger(target.section, target.key, number);
        Check(ini.ReadInteger(target.section, target.key, 0) == number);
        if (!SameName(target, {"Other", "Size"}))
            Check(ini.ReadString("Other", "Size") == other);
        std::filesystem::remove_all(folder);
    }
    return 0;
}
