// Whether a post text is one the generator can write a program with at all:
// text, of this language, with motion sections, and not cut inside a line.
#pragma once

#include <string>
#include <string_view>

#include "post/post_definition.h"

namespace mt {

// The message that names why `text` (parsed as `post`) is no usable post of
// the numbered-section language; empty when it is one:
// - a control byte other than white space (a binary file);
// - a Vectric definition (told apart by its "begin" lines) without any of
//   the motion sections 20, 40, 50 and 60;
// - none of those sections holds a template line while the toolpath has
//   moves to write (`has_moves`); a post for an empty toolpath may consist
//   of its start and end sections alone;
// - a template line of a section the generator runs opens a bracket that
//   it never closes (a post cut inside a line).
std::string unusable_post_message(std::string_view text, const PostDefinition& post,
                                  bool has_moves);

}  // namespace mt
