#include "ui/accessibility/accessible_text.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace accessible_text {

namespace {

// Sorted, distinct offsets where pieces of one kind begin or end. The
// text's start and end stand in where a side has none.
using Boundaries = QList<int>;

int lastAtOrBefore(const Boundaries &b, int offset)
{
    const auto it = std::upper_bound(b.begin(), b.end(), offset);
    return it == b.begin() ? 0 : *(it - 1);
}

int lastBefore(const Boundaries &b, int offset)
{
    const auto it = std::lower_bound(b.begin(), b.end(), offset);
    return it == b.begin() ? 0 : *(it - 1);
}

int firstAfter(const Boundaries &b, int offset, int length)
{
    const auto it = std::upper_bound(b.begin(), b.end(), offset);
    return it == b.end() ? length : *it;
}

int firstAtOrAfter(const Boundaries &b, int offset, int length)
{
    const auto it = std::lower_bound(b.begin(), b.end(), offset);
    return it == b.end() ? length : *it;
}

// From the start at or before the offset to the next start; before and
// after are the pieces next to that one.
Range startPiece(const Boundaries &starts, int length, int offset, Place place)
{
    switch (place) {
        case Place::Before: {
            const int start = lastAtOrBefore(starts, offset);
            return {lastBefore(starts, start), start};
        }
        case Place::At:
            return {lastAtOrBefore(starts, offset), firstAfter(starts, offset, length)};
        case Place::After: {
            const int start = firstAfter(starts, offset, length);
            return {start, firstAfter(starts, start, length)};
        }
    }
    return {-1, -1};
}

// From the end before the offset to the end at or after it.
Range endPiece(const Boundaries &ends, int length, int offset, Place place)
{
    switch (place) {
        case Place::Before: {
            const int end = lastAtOrBefore(ends, offset);
            return {lastBefore(ends, end), end};
        }
        case Place::At:
            return {lastBefore(ends, offset), firstAtOrAfter(ends, offset, length)};
        case Place::After: {
            const int start = firstAtOrAfter(ends, offset, length);
            return {start, firstAfter(ends, start, length)};
        }
    }
    return {-1, -1};
}

// The offsets the finder stops at whose reasons include `reasons` (every
// stop when it is empty).
Boundaries finderStops(QTextBoundaryFinder::BoundaryType type, const QString &text,
                       QTextBoundaryFinder::BoundaryReasons reasons = {})
{
    Boundaries stops;
    QTextBoundaryFinder finder(type, text);
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary()) {
        if (!reasons || (finder.boundaryReasons() & reasons))
            stops.append(int(at));
    }
    return stops;
}

// Where the lines after the first begin.
Boundaries afterLineBreaks(const QString &text)
{
    Boundaries starts;
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
        starts.append(int(at + 1));
    return starts;
}

Boundaries sorted(Boundaries b)
{
    std::sort(b.begin(), b.end());
    b.erase(std::unique(b.begin(), b.end()), b.end());
    return b;
}

// Where sentences end: before the blanks and line breaks that follow them.
Boundaries sentenceEnds(const QString &text, const Boundaries &breaks)
{
    Boundaries ends;
    int previous = 0;
    for (int at : breaks) {
        if (at == 0)
            continue;
        int end = at;
        while (end > previous && text.at(end - 1).isSpace()) --end;
        if (end > previous)
            ends.append(end);
        previous = at;
    }
    return ends;
}

// Where lines end: at the next line's start, less the line break there.
Boundaries lineEnds(const QString &text, const Boundaries &starts)
{
    Boundaries ends;
    for (int at : starts) {
        if (at > 0)
            ends.append(text.at(at - 1) == u'\n' ? at - 1 : at);
    }
    ends.append(int(text.size()));
    return sorted(ends);
}

}  // namespace

Range find(const QString &text, const QList<int> &lineStarts, int offset, Unit unit, Place place)
{
    const int length = int(text.size());
    if (offset == -1)
        offset = length;
    if (offset < 0 || offset > length)
        return {-1, -1};

    switch (unit) {
        case Unit::Character:
            return startPiece(finderStops(QTextBoundaryFinder::Grapheme, text), length, offset,
                              place);
        case Unit::WordStart:
            return startPiece(
                finderStops(QTextBoundaryFinder::Word, text, QTextBoundaryFinder::StartOfItem),
                length, offset, place);
        case Unit::WordEnd:
            return endPiece(
                finderStops(QTextBoundaryFinder::Word, text, QTextBoundaryFinder::EndOfItem),
                length, offset, place);
        case Unit::SentenceStart: {
            Boundaries starts = finderStops(QTextBoundaryFinder::Sentence, text);
            starts.removeAll(length);
            return startPiece(starts, length, offset, place);
        }
        case Unit::SentenceEnd:
            return endPiece(sentenceEnds(text, finderStops(QTextBoundaryFinder::Sentence, text)),
                            length, offset, place);
        case Unit::LineStart:
        case Unit::LineEnd: {
            const Boundaries starts =
                sorted(lineStarts.isEmpty() ? afterLineBreaks(text) : Boundaries(lineStarts));
            return unit == Unit::LineStart
                       ? startPiece(starts, length, offset, place)
                       : endPiece(lineEnds(text, starts), length, offset, place);
        }
        case Unit::Paragraph:
            return startPiece(afterLineBreaks(text), length, offset, place);
    }
    return {-1, -1};
}

}  // namespace accessible_text
