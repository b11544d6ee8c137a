// The library's messages about a post of its own language are fixed texts
// in Vietnamese (docs/messages.md), kept byte for byte so that hosts can
// match them; the tool shows each with its meaning in English beside it.
#pragma once

#include <string>

namespace moltra {

// The English meaning of one message as the library raised it, with the
// parts it fills in (a label, a variable name, the post's own text) carried
// over; empty for a text the tool does not know.
std::string english_meaning(const std::string& message);

// "message: TEXT (in English: MEANING)", or "message: TEXT" for a text the
// tool does not know, as one line without its line feed.
std::string message_line(const std::string& message);

}  // namespace moltra
