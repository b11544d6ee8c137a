// Checks of a finished program for what a controller refuses to run.
#pragma once

#include <string>
#include <string_view>

namespace mt {

// The message about the first line of `program` (lines ended by line feeds)
// that holds an address letter without a value, such as the F left by a
// bracket that wrote nothing in "G1 X10.000 F"; empty when no line does.
// A word is a single letter (either case) not next to another letter; it
// has a value when a digit, a sign, a point, '#', '[' or '<' follows it,
// after any blanks.
// Comments in parentheses or after ';', quoted texts and closed [...] and
// <...> parts are not read.
std::string valueless_word_message(std::string_view program);

}  // namespace mt
