// The English meanings the tool shows beside the library's messages (the
// whole list against docs/messages.md is checked by check_messages.py).
#include <gtest/gtest.h>

#include <string>

#include "post_messages.h"

namespace moltra {
namespace {

struct Case {
  const char* message;
  const char* english;  // empty: not a message the tool knows
};

const Case cases[] = {
    {"GOTO nhan 12 khong ton tai.", "GOTO label 12 does not exist."},
    {"Post dung [FEED] chua ho tro.", "The post uses [FEED], which is not supported."},
    {"Post dung [] chua ho tro.", "The post uses [], which is not supported."},
    {"Post bao: Check the clamps", "The post says: Check the clamps."},
    {"Post bao: Check the clamps.", "The post says: Check the clamps."},
    {"Post bao: Ready?", "The post says: Ready?"},
    {"Post khong co chu trinh khoan dung duoc - khoan bang dam thang G1.",
     "The post has no usable drilling cycle; drilling with straight G1 plunges."},
    {"Post khong phat duoc lenh nhac dao o $25 - da tu chen G0 Z<an toan> de giu an toan. "
     "Kiem tra lai post.",
     "The post emitted no tool-lift command in $25; G0 Z<safe> was inserted automatically to "
     "stay safe. Check the post."},
    // Only the whole text: a message that merely starts like a known one is not it.
    {"Post khong co chu trinh khoan dung duoc", ""},
    {"GOTO nhan 12 khong ton tai", ""},
    {"first message", ""},
    {"", ""},
};

TEST(PostMessages, EnglishMeanings) {
  for (const Case& c : cases) EXPECT_EQ(english_meaning(c.message), c.english) << c.message;
}

TEST(PostMessages, LineShowsBoth) {
  EXPECT_EQ(message_line("GOTO nhan 3 khong ton tai."),
            "message: GOTO nhan 3 khong ton tai. (in English: GOTO label 3 does not exist.)");
  EXPECT_EQ(message_line("first message"), "message: first message");
  // The post's own text may hold control characters; the line stays one line.
  EXPECT_EQ(message_line("Post bao: a\x1b[2Jb"),
            "message: Post bao: a?[2Jb (in English: The post says: a?[2Jb.)");
}

}  // namespace
}  // namespace moltra
