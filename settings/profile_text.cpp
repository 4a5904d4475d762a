#include "settings/profile_text.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace pictoclip {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

// One line of the text: [begin, end) without its line end, which is `eolLength` bytes.
struct Line {
    std::size_t begin;
    std::size_t end;
    std::size_t eolLength;
};

// `s` without leading and trailing spaces and tabs.
std::string_view Trim(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Walks the lines of a text without storing them: the text may hold
// millions of them. It starts after a byte-order mark; CRLF, LF and a lone
// CR each end a line, and a last line without one still counts. Empty lines
// are passed over, since nothing is ever found on them.
class LineCursor {
public:
    explicit LineCursor(std::string_view content)
        : content_(content), pos_(content.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0)
    {
    }

    bool Next(Line &line)
    {
        while (pos_ < content_.size() && (content_[pos_] == '\r' || content_[pos_] == '\n')) ++pos_;
        if (pos_ >= content_.size())
            return false;
        const std::size_t end = std::min(Next('\r', nextCr_), Next('\n', nextLf_));
        std::size_t eol = 0;
        if (end < content_.size())
            eol = content_.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        line = {pos_, end, eol};
        pos_ = end + eol;
        return true;
    }

private:
    // The next `c` from pos_ on, or the text's size; `cached` keeps the last
    // answer, so that a character the text lacks is looked for only once.
    std::size_t Next(char c, std::size_t &cached) const
    {
        if (cached == std::string_view::npos || cached < pos_) {
            const void *hit = std::memchr(content_.data() + pos_, c, content_.size() - pos_);
            cached =
                hit ? static_cast<std::size_t>(static_cast<const char *>(hit) - content_.data())
                    : content_.size();
        }
        return cached;
    }

    std::string_view content_;
    std::size_t pos_;
    std::size_t nextCr_ = std::string_view::npos;
    std::size_t nextLf_ = std::string_view::npos;
};

// The section name of a header line ("[ Font ]" names "Font"), or nothing.
std::optional<std::string_view> SectionName(std::string_view line)
{
    line = Trim(line);
    if (!line.starts_with('['))
        return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

bool IsComment(std::string_view line)
{
    line = Trim(line);
    return line.starts_with(';') || line.starts_with('#');
}

// The key name of a line: up to the first '=', or the whole line without one.
std::string_view KeyName(std::string_view line)
{
    return Trim(line.substr(0, line.find('=')));
}

// Where a key's line is, found as a reader finds it.
struct Location {
    bool inSection = false;        // the first section of the name is being read
    bool sectionDone = false;      // ... and has ended
    std::optional<Line> lastLine;  // the section's last non-blank line, the header at least
    std::optional<Line> keyLine;
};

// Finds every name in one pass over `content`, keeping nothing per line.
std::vector<Location> Find(std::string_view content, std::span<const ProfileName> names)
{
    std::vector<Location> found(names.size());
    std::size_t open = names.size();  // names whose section may still come or go on
    LineCursor cursor(content);
    Line l{};
    while (open > 0 && cursor.Next(l)) {
        const std::string_view text = content.substr(l.begin, l.end - l.begin);
        const std::string_view trimmed = Trim(text);
        if (trimmed.empty())
            continue;
        const auto name = SectionName(trimmed);
        const bool keyLine = !name && !IsComment(trimmed);
        const std::string_view keyName = keyLine ? KeyName(trimmed) : std::string_view();
        for (std::size_t i = 0; i < names.size(); ++i) {
            Location &at = found[i];
            if (at.sectionDone)
                continue;
            if (at.inSection) {
                if (name) {
                    at.sectionDone = true;
                    --open;
                    continue;
                }
                at.lastLine = l;
                if (keyLine && !at.keyLine && EqualsIgnoringCase(keyName, names[i].key))
                    at.keyLine = l;
            } else if (name && EqualsIgnoringCase(*name, names[i].section)) {
                at.inSection = true;
                at.lastLine = l;
            }
        }
    }
    return found;
}

// The line end that new lines get: the text's first one, or CRLF.
std::string_view LineEndOf(std::string_view content)
{
    const std::size_t end = content.find_first_of("\r\n");
    if (end == std::string_view::npos)
        return "\r\n";
    return content.compare(end, 2, "\r\n") == 0 ? content.substr(end, 2) : content.substr(end, 1);
}

// The text of a key line's value, as a reader sees it.
std::string ValueOf(std::string_view line)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return {};
    std::string_view value = line.substr(equals + 1);
    value = Trim(value.substr(0, value.find('\0')));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, kMaxProfileValue));
}

}  // namespace

std::vector<std::string> ReadProfileStrings(std::string_view content,
                                            std::span<const ProfileName> names)
{
    const std::vector<Location> found = Find(content, names);
    std::vector<std::string> values;
    values.reserve(names.size());
    for (const Location &at : found) {
        values.push_back(at.keyLine ? ValueOf(content.substr(at.keyLine->begin,
                                                             at.keyLine->end - at.keyLine->begin))
                                    : std::string());
    }
    return values;
}

std::string ReadProfileString(std::string_view content, std::string_view section,
                              std::string_view key)
{
    const ProfileName name{section, key};
    return std::move(ReadProfileStrings(content, std::span(&name, 1)).front());
}

std::string WriteProfileString(std::string_view content, std::string_view section,
                               std::string_view key, std::string_view value)
{
    assert(value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);

    const ProfileName name{section, key};
    const Location at = Find(content, std::span(&name, 1)).front();
    const std::string_view eol = LineEndOf(content);
    std::string out;
    out.reserve(content.size() + section.size() + key.size() + value.size() + 8);

    if (at.keyLine) {
        // Replace only what follows the '=' (and the blanks after it), so the
        // key keeps its spelling and indentation.
        const Line &l = *at.keyLine;
        const std::string_view line = content.substr(l.begin, l.end - l.begin);
        if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
            std::size_t valueBegin = line.find_first_not_of(kBlanks, equals + 1);
            if (valueBegin == std::string_view::npos)
                valueBegin = line.size();
            out.append(content.substr(0, l.begin + valueBegin));
        } else {
            // A bare key line: the key ends where its trailing blanks begin.
            out.append(content.substr(0, l.begin + line.find_last_not_of(kBlanks) + 1));
            out += '=';
        }
        out.append(value);
        out.append(content.substr(l.end));
        return out;
    }

    const std::string newKey = std::string(key) + "=" + std::string(value);
    if (at.lastLine) {
        // After the section's last non-blank line, which may be the header itself.
        const Line &l = *at.lastLine;
        const std::size_t insertAt = l.end + l.eolLength;
        out.append(content.substr(0, insertAt));
        if (l.eolLength == 0)
            out.append(eol);
        out.append(newKey);
        out.append(eol);
        out.append(content.substr(insertAt));
        return out;
    }

    out.append(content);
    const std::string_view body =
        content.substr(content.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0);
    if (!body.empty() && body.back() != '\r' && body.back() != '\n')
        out.append(eol);
    out += '[';
    out.append(section);
    out += ']';
    out.append(eol);
    out.append(newKey);
    out.append(eol);
    return out;
}

}  // namespace pictoclip
