#include <windows.h>

#include <cwctype>
#include <string>

#include "settings/settings_place.h"
#include "settings/settings_place_platform.h"

namespace fs = std::filesystem;

namespace pictoclip::settings_place {
namespace {

fs::path Environment(const wchar_t *name)
{
    std::wstring value(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (n == 0)
            return {};
        if (n < value.size()) {
            value.resize(n);
            return value;
        }
        value.resize(n);
    }
}

std::wstring Folded(const fs::path &path)
{
    std::wstring text = path.lexically_normal().wstring();
    for (wchar_t &c : text) c = static_cast<wchar_t>(std::towupper(c));
    while (!text.empty() && text.back() == L'\\') text.pop_back();
    return text;
}

// Asked of the system the only way it answers exactly: by making a file
// there, which goes again when it is closed.
bool FolderTakesNewFiles(const fs::path &folder)
{
    const fs::path probe = folder / L".pictoclip-probe.tmp";
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

bool FileMayBeWritten(const fs::path &file)
{
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}

}  // namespace

// Under one of the Program Files folders, which Windows keeps from users'
// writes and redirects their programs' files from.
bool IsSystemInstall(const fs::path &executable)
{
    const std::wstring program = Folded(executable);
    for (const wchar_t *name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"}) {
        const std::wstring prefix = Folded(Environment(name));
        if (!prefix.empty() && program.size() > prefix.size() &&
            program.compare(0, prefix.size(), prefix) == 0 && program[prefix.size()] == L'\\')
            return true;
    }
    return false;
}

// The file first: the folder is only probed where there is none yet.
bool MayWriteBeside(const fs::path &beside)
{
    return FileMayBeWritten(beside) || FolderTakesNewFiles(beside.parent_path());
}

fs::path UserCopy(const fs::path &beside)
{
    return VirtualStoreCopy(Environment(L"LOCALAPPDATA"), beside);
}

}  // namespace pictoclip::settings_place
