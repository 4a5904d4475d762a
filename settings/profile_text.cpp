#include "settings/profile_text.h"

#include <cassert>
#include <optional>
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

// Splits after the byte-order mark; CRLF, LF and a lone CR each end a line,
// and a last line without one still counts.
std::vector<Line> SplitLines(std::string_view content)
{
    std::vector<Line> lines;
    std::size_t pos = content.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    while (pos < content.size()) {
        const std::size_t end = std::min(content.find_first_of("\r\n", pos), content.size());
        std::size_t eol = 0;
        if (end < content.size())
            eol = content.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        lines.push_back({pos, end, eol});
        pos = end + eol;
    }
    return lines;
}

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
    std::vector<Line> lines;
    std::optional<std::size_t> header;  // index of the section's header line
    std::size_t sectionEnd = 0;         // index one past the section's last line
    std::optional<std::size_t> keyLine;
};

Location Find(std::string_view content, std::string_view section, std::string_view key)
{
    Location at;
    at.lines = SplitLines(content);
    for (std::size_t i = 0; i < at.lines.size(); ++i) {
        const Line &l = at.lines[i];
        const std::string_view text = content.substr(l.begin, l.end - l.begin);
        const auto name = SectionName(text);
        if (at.header) {
            if (name) {
                at.sectionEnd = i;
                return at;
            }
            if (!at.keyLine && !Trim(text).empty() && !IsComment(text) &&
                EqualsIgnoringCase(KeyName(text), key))
                at.keyLine = i;
        } else if (name && EqualsIgnoringCase(*name, section)) {
            at.header = i;
        }
    }
    at.sectionEnd = at.lines.size();
    return at;
}

// The line end that new lines get: the text's first one, or CRLF.
std::string_view LineEndOf(std::string_view content, const std::vector<Line> &lines)
{
    for (const Line &l : lines) {
        if (l.eolLength > 0)
            return content.substr(l.end, l.eolLength);
    }
    return "\r\n";
}

}  // namespace

std::string ReadProfileString(std::string_view content, std::string_view section,
                              std::string_view key)
{
    const Location at = Find(content, section, key);
    if (!at.keyLine)
        return {};
    const Line &l = at.lines[*at.keyLine];
    std::string_view line = content.substr(l.begin, l.end - l.begin);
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

std::string WriteProfileString(std::string_view content, std::string_view section,
                               std::string_view key, std::string_view value)
{
    assert(value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);

    const Location at = Find(content, section, key);
    const std::string_view eol = LineEndOf(content, at.lines);
    std::string out;
    out.reserve(content.size() + section.size() + key.size() + value.size() + 8);

    if (at.keyLine) {
        // Replace only what follows the '=' (and the blanks after it), so the
        // key keeps its spelling and indentation.
        const Line &l = at.lines[*at.keyLine];
        const std::string_view line = content.substr(l.begin, l.end - l.begin);
        std::size_t valueBegin;
        if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
            valueBegin = line.find_first_not_of(kBlanks, equals + 1);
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
    if (at.header) {
        // After the section's last non-blank line, which may be the header itself.
        std::size_t last = *at.header;
        for (std::size_t i = *at.header + 1; i < at.sectionEnd; ++i) {
            const Line &l = at.lines[i];
            if (!Trim(content.substr(l.begin, l.end - l.begin)).empty())
                last = i;
        }
        const Line &l = at.lines[last];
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
    if (!at.lines.empty() && at.lines.back().eolLength == 0)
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
