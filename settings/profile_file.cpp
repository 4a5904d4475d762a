#include "settings/profile_file.h"

#include <new>
#include <system_error>
#include <utility>

#include "settings/profile_encoding.h"
#include "settings/profile_text.h"

namespace pictoclip {

ProfileFile::ProfileFile(std::filesystem::path path, LockWait whileWaiting)
    : path_(std::move(path)), whileWaiting_(std::move(whileWaiting))
{
}

std::optional<std::string> ProfileFile::ReadText() const
{
    try {
        std::optional<std::string> bytes = ReadFileBytesOnceFree(path_);
        if (!bytes)
            return std::string();
        return IsUtf16ProfileFile(*bytes) ? DecodeProfileFile(*bytes).text : std::move(*bytes);
    } catch (const std::system_error &) {
        return std::nullopt;
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

void ProfileFile::WriteStrings(std::span<const ProfileValue> values)
{
    EditFileContents(
        path_,
        [&](std::string_view bytes) {
            if (!IsUtf16ProfileFile(bytes))
                return ProfileSplices(bytes, values);
            const ProfileText text = DecodeProfileFile(bytes);
            // ProfileSplices counts in bytes of the UTF-8 text; the edit needs offsets into
            // `bytes`.
            return EncodeSplices(text.text, ProfileSplices(text.text, values));
        },
        whileWaiting_);
}

}  // namespace pictoclip
