/*
 * Checks that the exports read and write numbers with a decimal point and fold ASCII letters
 * alone, whatever locale the host process has set. The tests first switch the global locale
 * through use() and then call the exports; the fixture puts the old locale back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "moltracore.h"

namespace {

// Switches the process locale for one test and restores it afterwards.
class ProcessLocale : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so a test that stops early does not pass its locale on to the
  // next one.
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }
  // Tries the names in order, because systems spell the same locale differently, and returns false
  // if none is installed. The old name is copied into a string first, since a later setlocale call
  // may overwrite the buffer it points to.
  bool use(std::initializer_list<const char*> names) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    saved_ = old ? old : "C";
    for (const char* name : names) {
      if (std::setlocale(LC_ALL, name) != nullptr) return true;
    }
    return false;
  }
  std::string saved_;
};

// Asks for the length without a buffer, then fetches the text with room for its NUL.
std::string summary_of(const char* post, double* probe) {
  int32_t len = 0;
  mt_cam_parse_probe(post, probe, 25, nullptr, 0, &len);
  std::vector<char> buf(static_cast<size_t>(len) + 1);
  EXPECT_EQ(mt_cam_parse_probe(post, probe, 25, buf.data(), len + 1, &len), 25);
  return std::string(buf.data(), static_cast<size_t>(len));
}

TEST_F(ProcessLocale, PointIsTheDecimalMarkUnderACommaLocale) {
  ASSERT_TRUE(use({"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}))
      << "no comma-decimal locale installed (package locales-all)";
  char check[8];
  // Proves that the C library really prints a comma now; without that, the checks below would show
  // nothing.
  std::snprintf(check, sizeof check, "%.1f", 1.5);
  ASSERT_STREQ(check, "1,5") << "the locale does not use a decimal comma";

  double out = 0.0;
  EXPECT_EQ(mt_cam_eval("1.5*2 + x", "x", std::vector<double>{0.25}.data(), 1, &out), 0);
  EXPECT_EQ(out, 3.25);
  EXPECT_EQ(mt_cam_eval("1,5", nullptr, nullptr, 0, &out), 0);
  EXPECT_EQ(out, 1.0);  // the comma is no token

  double probe[25];
  const std::string summary = summary_of("$753\n1.25\n$1000\nf = 2.5\n", probe);
  EXPECT_EQ(probe[7], 1.25);
  EXPECT_NE(summary.find("NVAR=F=2.500000"), std::string::npos) << summary;
}

TEST_F(ProcessLocale, CaseFoldingIsAsciiUnderATurkishLocale) {
  ASSERT_TRUE(use({"tr_TR.ISO-8859-9", "tr_TR.iso88599", "tr_TR", "tr_TR.UTF-8", "tr_TR.utf8"}))
      << "no Turkish locale installed (package locales-all)";
  double out = 0.0;
  // Turkish rules would turn i into the dotted capital, byte 221, and miss the name I. The right
  // side of the plus yields no token and adds 0.
  EXPECT_EQ(mt_cam_eval("i + \xfd", "I\n\xdd", std::vector<double>{5.0, 7.0}.data(), 2, &out), 0);
  EXPECT_EQ(out, 5.0);  // dotless and dotted i (bytes 253, 221) form no token

  double probe[25];
  // ASCII letters are folded to upper case while byte 253 passes through unchanged.
  const std::string summary = summary_of("$500\ngi g\xfd\n$1000\nlimit = 1\n", probe);
  EXPECT_NE(summary.find("MOTION=GI,G\xfd\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("NVAR=LIMIT=1.000000"), std::string::npos) << summary;
}

}  // namespace
