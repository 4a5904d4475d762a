#pragma once

#include <stdexcept>
#include <string>

namespace pictoclip {

// The one failure of the settings layer; its message is shown to the user as is.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const std::string &message) : std::runtime_error(message) {}
};

}  // namespace pictoclip
