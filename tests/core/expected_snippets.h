/*
 * Pairs the name of each palette tile with the exact HTML expected when the size text is "20", as
 * data for a parameterised test. The Wingdings and Webdings rows carry a single plain character,
 * while the Symbol row carries a numeric character reference instead. Each row holds views of
 * string literals, so copying one as a test parameter copies no text and cannot dangle.
 */
#pragma once

#include <array>
#include <ostream>
#include <string_view>

namespace pictoclip::test {

struct ExpectedSnippet {
    // Looked up in the palette and also used as the test's name suffix, so it must be unique and
    // hold only letters, digits or underscores.
    std::string_view control;
    std::string_view snippet;  // at the size text "20"
};

// What each tile copies at 20 points, written out rather than built.
inline constexpr std::array<ExpectedSnippet, 18> kExpectedSnippets = {{
    {"st1", "<font style='font-size:20pt;font-family:Wingdings'>A</font>"},
    {"st2", "<font style='font-size:20pt;font-family:Wingdings'>C</font>"},
    {"st3", "<font style='font-size:20pt;font-family:Wingdings'>D</font>"},
    {"StaticText1", "<font style='font-size:20pt;font-family:Wingdings'>I</font>"},
    {"StaticText2", "<font style='font-size:20pt;font-family:Wingdings'>N</font>"},
    {"StaticText3", "<font style='font-size:20pt;font-family:Wingdings'>M</font>"},
    {"StaticText4", "<font style='font-size:20pt;font-family:Wingdings'>J</font>"},
    {"StaticText5", "<font style='font-size:20pt;font-family:Wingdings'>K</font>"},
    {"StaticText6", "<font style='font-size:20pt;font-family:Wingdings'>L</font>"},
    {"StaticText7", "<font style='font-size:20pt;font-family:Wingdings'>*</font>"},
    {"StaticText8", "<font style='font-size:20pt;font-family:Wingdings'>V</font>"},
    {"StaticText9", "<font style='font-size:20pt;font-family:Wingdings'>O</font>"},
    {"StaticText10", "<font style='font-size:20pt;font-family:Wingdings'>(</font>"},
    {"StaticText11", "<font style='font-size:20pt;font-family:Webdings'>s</font>"},
    {"StaticText12", "<font style='font-size:20pt;font-family:Webdings'>O</font>"},
    {"StaticText13", "<font style='font-size:20pt;font-family:Webdings'>e</font>"},
    {"StaticText14", "<font style='font-size:20pt;font-family:Webdings'>h</font>"},
    {"StaticText15", "<font style='font-size:20pt;font-family:Symbol'>&#169;</font>"},
}};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
inline void PrintTo(const ExpectedSnippet &c, std::ostream *os)
{
    *os << c.control;
}

}  // namespace pictoclip::test
