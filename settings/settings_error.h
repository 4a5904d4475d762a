#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace pictoclip {

// The one failure of the settings layer; its message is shown to the user as is.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const std::string &message) : std::runtime_error(message) {}
};

// The message of a text the integer syntax does not take, quoting `text`.
inline std::string NotAnIntegerMessage(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid integer value";
}

// A text the integer syntax does not take. It carries the text, so that a
// window can quote it as it fits there; its own message quotes it whole.
class NotAnIntegerError : public SettingsError {
public:
    explicit NotAnIntegerError(std::string_view text)
        : SettingsError(NotAnIntegerMessage(text)), text_(text)
    {
    }
    const std::string &text() const { return text_; }

private:
    std::string text_;
};

}  // namespace pictoclip
