#pragma once

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

// The one place where the program's byte strings meet QString. Captions are
// single Windows-1252 bytes; everything else (sizes, messages, paths) is UTF-8.
namespace qt_text {

QString fromCaption(char byte);
QString fromUtf8(std::string_view text);
std::string toUtf8(const QString &text);
QString fromPath(const std::filesystem::path &path);

}  // namespace qt_text
