#include "settings/profile_text.h"

#include <algorithm>
#include <array>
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
// Where a line's text ends, and its line end's length.
struct EndOfLine {
    std::size_t at;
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

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Finds the ends of lines: CRLF, LF and a lone CR each end one.
class LineEnds {
public:
    explicit LineEnds(std::string_view content) : content_(content) {}

    // Where the line that goes on at `from` ends: its first line-end byte,
    // or the text's size.
    std::size_t From(std::size_t from) const
    {
        std::size_t i = from;
        while (i < content_.size() && !IsLineEnd(content_[i])) ++i;
        return i;
    }

    // The size of the line end at `end`: 2 for CRLF, 1, or 0 at the text's end.
    std::size_t Length(std::size_t end) const
    {
        if (end >= content_.size())
            return 0;
        return content_.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    }

private:
    std::string_view content_;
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

// The key name of a line: up to the first '=', or the whole line without one.
std::string_view KeyName(std::string_view line)
{
    return Trim(line.substr(0, line.find('=')));
}

// Where a key's line is, found as a reader finds it.
struct Location {
    bool inSection = false;  // the first section of the name has been found
    // That section's last non-blank line's end, the header's at least.
    std::optional<EndOfLine> lastLineEnd;
    std::optional<Line> keyLine;
};

// Where the last non-blank line of a section ends, and its line end's length:
// new keys go after it. The section's header is `header`, and the section
// ends where `end` is (the next header's line, or the text's end).
EndOfLine LastLineEndBefore(std::string_view content, const Line &header, std::size_t end,
                            const LineEnds &ends)
{
    std::size_t last = end;
    while (last > header.end && (IsBlank(content[last - 1]) || IsLineEnd(content[last - 1])))
        --last;
    if (last <= header.end)
        return {header.end, header.eolLength};
    const std::size_t lineEnd = ends.From(last - 1);
    return {lineEnd, ends.Length(lineEnd)};
}

// Looks through a text for lines by their first non-blank byte with memchr,
// skipping the lines that cannot match: at the size limit a load is up to
// 5 times quicker than with a walk over every line, the slowest file a fifth.
class LineSearch {
public:
    LineSearch(std::string_view content, std::size_t textStart, const LineEnds &ends)
        : content_(content), textStart_(textStart), ends_(ends)
    {
    }

    // The next line in [from, to) whose first non-blank byte is `c` (or,
    // for a letter, its other case), as the line and where that byte is.
    std::optional<std::pair<Line, std::size_t>> Next(std::size_t from, std::size_t to, char c)
    {
        const char other = Lower(c) != c ? Lower(c) : Upper(c);
        std::size_t nextA = Find(c, from, to);
        std::size_t nextB = other != c ? Find(other, from, to) : to;
        while (std::min(nextA, nextB) < to) {
            const std::size_t hit = std::min(nextA, nextB);
            std::size_t begin = hit;
            while (begin > textStart_ && IsBlank(content_[begin - 1])) --begin;
            if (begin == textStart_ || IsLineEnd(content_[begin - 1])) {
                const std::size_t end = ends_.From(hit);
                return std::pair(Line{begin, end, ends_.Length(end)}, hit);
            }
            if (hit == nextA)
                nextA = Find(c, hit + 1, to);
            else
                nextB = Find(other, hit + 1, to);
        }
        return std::nullopt;
    }

private:
    static char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

    // The first `c` in [from, to), or `to`. Each byte's last answer is kept
    // with the range it was looked for in: a key's letter in the case the
    // text lacks would otherwise be looked for to the section's end again
    // at every line that begins with its other case.
    std::size_t Find(char c, std::size_t from, std::size_t to)
    {
        if (from >= to)
            return to;
        Found &last = found_[static_cast<unsigned char>(c)];
        if (last.to != to || from < last.from || from > last.at) {
            const void *hit = std::memchr(content_.data() + from, c, to - from);
            last = {from, to,
                    hit ? static_cast<std::size_t>(static_cast<const char *>(hit) - content_.data())
                        : to};
        }
        return last.at;
    }

    struct Found {
        std::size_t from = std::string_view::npos;
        std::size_t to = 0;
        std::size_t at = 0;
    };
    std::string_view content_;
    std::size_t textStart_;
    const LineEnds &ends_;
    std::array<Found, 256> found_{};
};

// Finds every name in one pass over the headers of `content`, keeping
// nothing per line: each name's section is the first of its name, its key
// line the first one of the key in it, and its last line is found from the
// section's end.
std::vector<Location> Find(std::string_view content, std::span<const ProfileName> names)
{
    std::vector<Location> found(names.size());
    const std::size_t textStart = content.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    LineEnds ends(content);
    LineSearch search(content, textStart, ends);
    // The next header from `from` on: a line of "[name]".
    auto nextHeader = [&](std::size_t from) -> std::optional<std::pair<Line, std::string_view>> {
        while (const auto line = search.Next(from, content.size(), '[')) {
            const auto [l, first] = *line;
            if (const auto name = SectionName(content.substr(first, l.end - first)))
                return std::pair(l, *name);
            from = l.end + l.eolLength;
        }
        return std::nullopt;
    };
    auto header = nextHeader(textStart);
    while (header) {
        const auto next = nextHeader(header->first.end + header->first.eolLength);
        const std::size_t sectionEnd = next ? next->first.begin : content.size();
        for (std::size_t i = 0; i < names.size(); ++i) {
            Location &at = found[i];
            if (at.inSection || !EqualsIgnoringCase(header->second, names[i].section))
                continue;
            at.inSection = true;
            at.lastLineEnd = LastLineEndBefore(content, header->first, sectionEnd, ends);
            const std::string_view key = names[i].key;
            // A key line never begins with a comment's mark; an empty key is
            // that of a line that begins with its '='.
            if (key.starts_with(';') || key.starts_with('#'))
                continue;
            const char first = key.empty() ? '=' : key.front();
            for (std::size_t from = header->first.end + header->first.eolLength;;) {
                const auto line = search.Next(from, sectionEnd, first);
                if (!line)
                    break;
                const auto [l, start] = *line;
                if (EqualsIgnoringCase(KeyName(content.substr(start, l.end - start)), key)) {
                    at.keyLine = l;
                    break;
                }
                from = l.end + l.eolLength;
            }
        }
        header = next;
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

std::vector<Splice> ProfileSplices(std::string_view content, std::span<const ProfileValue> values)
{
    std::vector<ProfileName> names;
    for (const ProfileValue &v : values) {
        assert(v.value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);
        names.push_back({v.section, v.key});
    }
    const std::vector<Location> found = Find(content, names);
    const std::string_view eol = LineEndOf(content);

    // What changes, against the text as it is. At one place, a value comes
    // before the lines put after it, and new sections come last of all.
    enum Kind { kValue, kNewLines, kNewSections };
    struct Edit {
        std::size_t at;
        std::size_t length;  // of what it replaces
        Kind kind;
        std::string text;
    };
    std::vector<Edit> edits;
    // Keys missing from a section go after its last non-blank line, which
    // is the header at least, in the order given.
    auto insertAt = [&](std::size_t at) -> std::string & {
        for (Edit &e : edits) {
            if (e.at == at && e.kind == kNewLines)
                return e.text;
        }
        return edits.emplace_back(Edit{at, 0, kNewLines, {}}).text;
    };
    struct NewSection {
        std::string_view name;
        std::string lines;
    };
    std::vector<NewSection> newSections;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const ProfileValue &v = values[i];
        const Location &at = found[i];
        if (at.keyLine) {
            // Replace only what follows the '=' (and the blanks after it), so
            // the key keeps its spelling and indentation.
            const Line &l = *at.keyLine;
            const std::string_view line = content.substr(l.begin, l.end - l.begin);
            if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
                const std::size_t valueBegin =
                    std::min(line.find_first_not_of(kBlanks, equals + 1), line.size());
                edits.push_back(
                    {l.begin + valueBegin, line.size() - valueBegin, kValue, std::string(v.value)});
            } else {
                // A bare key line: the key ends where its trailing blanks begin.
                const std::size_t keyEnd = line.find_last_not_of(kBlanks) + 1;
                edits.push_back(
                    {l.begin + keyEnd, line.size() - keyEnd, kValue, "=" + std::string(v.value)});
            }
        } else if (at.lastLineEnd) {
            const EndOfLine &l = *at.lastLineEnd;
            std::string &text = insertAt(l.at + l.eolLength);
            if (text.empty() && l.eolLength == 0)
                text.append(eol);
            text.append(v.key).append("=").append(v.value).append(eol);
        } else {
            auto same = std::find_if(
                newSections.begin(), newSections.end(),
                [&](const NewSection &n) { return EqualsIgnoringCase(n.name, v.section); });
            if (same == newSections.end())
                same = newSections.insert(newSections.end(), {v.section, {}});
            same->lines.append(v.key).append("=").append(v.value).append(eol);
        }
    }
    if (!newSections.empty()) {
        // On a line of their own, after whatever ends the text.
        const std::string_view body =
            content.substr(content.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0);
        const bool endedByInsert = std::any_of(edits.begin(), edits.end(), [&](const Edit &e) {
            return e.kind == kNewLines && e.at == content.size();
        });
        std::string text;
        if (!body.empty() && body.back() != '\r' && body.back() != '\n' && !endedByInsert)
            text.append(eol);
        for (const NewSection &n : newSections)
            text.append("[").append(n.name).append("]").append(eol).append(n.lines);
        edits.push_back({content.size(), 0, kNewSections, std::move(text)});
    }

    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) {
        return a.at != b.at ? a.at < b.at : a.kind < b.kind;
    });
    std::vector<Splice> splices;
    for (Edit &e : edits) splices.push_back({e.at, e.length, std::move(e.text)});
    return splices;
}

}  // namespace pictoclip
