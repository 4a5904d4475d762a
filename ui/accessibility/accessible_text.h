#pragma once

#include <QList>
#include <QString>

// The pieces of a text that a screen reader asks for by offset: a
// character, a word, a sentence, a line or a paragraph at, before or after
// an offset, each as the accessibility toolkit's text boundaries define it.
namespace accessible_text {

// A boundary "start" piece runs from one start to the next (a word with
// the blanks after it), an "end" piece from one end to the next (a word
// with the blanks before it).
enum class Unit {
    Character,
    WordStart,
    WordEnd,
    SentenceStart,
    SentenceEnd,
    LineStart,
    LineEnd,
    Paragraph,
};

enum class Place { Before, At, After };

// Offsets into the text, the end excluded; both -1 for an offset outside it.
struct Range {
    int start;
    int end;
    bool operator==(const Range &) const = default;
};

// The piece of `unit` at, before or after `offset`; an offset of -1 is the
// text's length. `lineStarts` holds where each shown line begins (a field
// that wraps its text begins lines without a line break); empty, lines
// begin after each line break.
Range find(const QString &text, const QList<int> &lineStarts, int offset, Unit unit, Place place);

}  // namespace accessible_text
