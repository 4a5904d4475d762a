#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace pictoclip {

// A save that could not complete. The window puts it in words for the user;
// what() only names the failure, for a developer.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file system refused a write of the settings file at `path()`: its full
// path, or the bare file name where the program's folder is unknown.
class WriteRefusedError : public SettingsError {
public:
    explicit WriteRefusedError(std::filesystem::path path)
        : SettingsError("settings file not written"), path_(std::move(path))
    {
    }
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The size text, exactly as given, is not an integer by the integer syntax.
class NotAnIntegerError : public SettingsError {
public:
    explicit NotAnIntegerError(std::string_view text)
        : SettingsError("size is not an integer"), text_(text)
    {
    }
    const std::string &text() const { return text_; }

private:
    std::string text_;
};

}  // namespace pictoclip
