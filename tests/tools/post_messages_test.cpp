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
    // Several parts filled in, in order; the last one may hold anything.
    {"Post khong phai van ban (byte ma 7 o vi tri 120) - khong doc duoc.",
     "The post is not text (byte code 7 at offset 120); it cannot be read."},
    {"Post khong viet duoc chuyen dong cua ban ghi 3 o $20 - khong tao chuong trinh.",
     "The post writes nothing for the move of record 3 in $20; no program is made."},
    {"Chuong trinh co dia chi khong co gia tri o dong 4: G1 X10.000 F - may se bao loi, kiem tra "
     "post.",
     "The program has an address without a value on line 4: G1 X10.000 F; the controller will "
     "report an error, check the post."},
    {"Post bi cat hoac hong: mot dong o $40 mo [ ma khong dong: G1 X[AX Y: 2",
     "The post is cut off or damaged: a line of $40 opens a [ that it never closes: G1 X[AX Y: 2."},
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
