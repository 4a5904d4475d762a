#include "ui/widgets/qt_text.h"

namespace qt_text {

QString fromCaption(char byte)
{
    // The palette's captions are ASCII or 0xA9, where Windows-1252 and
    // Latin-1 agree.
    return QString(QChar(static_cast<unsigned char>(byte)));
}

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toUtf8(const QString &text)
{
    return text.toStdString();
}

QString fromPath(const std::filesystem::path &path)
{
    // The path's own bytes on Linux, whatever their encoding; converted
    // from UTF-16 on Windows.
    const std::u8string text = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char *>(text.data()),
                             static_cast<qsizetype>(text.size()));
}

}  // namespace qt_text
