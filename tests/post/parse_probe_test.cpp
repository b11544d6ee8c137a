/*
 * Tests mt_cam_parse_probe, which reduces a post text to 25 numbers and a seven-line text summary.
 * Most tests go through the parse_probe helper, which asks for the summary's length and then
 * fetches it; the tests of the buffer protocol and of bad arguments call the export directly, with
 * marked buffers that reveal unwanted writes. Good calls return 25, the number of slots filled.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "moltracore.h"
#include "post/post_definition.h"
#include "post/post_summary.h"

namespace {

using namespace std::string_literals;
using Probe = std::array<double, 25>;

struct ProbeResult {
  int32_t rc = 0;
  Probe probe{};
  std::string summary;
};

// Calls the export twice as a host does: once for the length, once with a
// buffer of exactly length + 1 bytes.
ProbeResult parse_probe(const std::string& text) {
  ProbeResult result;
  // Starts at -1, an impossible length, so a call that leaves it unwritten is noticed.
  int32_t len = -1;
  EXPECT_EQ(mt_cam_parse_probe(text.c_str(), result.probe.data(), 25, nullptr, 0, &len),
            MT_EBUFS);
  EXPECT_GE(len, 0);
  // The filler makes the later check of the last byte meaningful: a NUL there must have been
  // written by the call.
  std::vector<char> buf(static_cast<size_t>(len) + 1, '#');
  int32_t len2 = -1;
  result.rc = mt_cam_parse_probe(text.c_str(), result.probe.data(), 25, buf.data(),
                                 static_cast<int32_t>(buf.size()), &len2);
  EXPECT_EQ(len2, len);
  result.summary.assign(buf.data(), static_cast<size_t>(len));
  EXPECT_EQ(buf.back(), '\0');
  return result;
}

const char* const kEmptySummary = "SEC=\nMOTION=\nABS=\nINCR=\nSVAR=\nNVAR=\nDRILL=";

TEST(ParseProbe, EmptyPostGivesTheDefaults) {
  // An empty post does not give all zeros: slot 1 is 3, slot 5 is 46, slot 11 is -1, and slots 13
  // and 14 are 1.
  const Probe expected = {0, 3, 0, 0, 0, 46, 0, 0, 0, 0, 0, -1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const ProbeResult result = parse_probe("");
  EXPECT_EQ(result.rc, 25);
  EXPECT_EQ(result.probe, expected);
  EXPECT_EQ(result.summary, kEmptySummary);
  EXPECT_EQ(std::strlen(kEmptySummary), 42u);
}

TEST(ParseProbe, BufferProtocol) {
  // Five slots more than the export fills, so that the loop below can see whether it writes past
  // the 25th when told that 30 are available.
  double probe[30];
  for (double& v : probe) v = -7.0;
  char buf[64];

  // 43 bytes hold the 42-byte summary and its NUL; the rest stays untouched.
  std::memset(buf, '#', sizeof buf);
  int32_t len = -1;
  EXPECT_EQ(mt_cam_parse_probe("", probe, 30, buf, 43, &len), 25);
  EXPECT_EQ(len, 42);
  EXPECT_STREQ(buf, kEmptySummary);
  EXPECT_EQ(buf[43], '#');
  EXPECT_EQ(probe[1], 3.0);
  for (int i = 25; i < 30; ++i) EXPECT_EQ(probe[i], -7.0) << "slot " << i;

  // 42 bytes are one short: -2, the length and the probe written, buf untouched.
  std::memset(buf, '#', sizeof buf);
  for (double& v : probe) v = -7.0;
  len = -1;
  // The numbers are delivered even when the text does not fit, so a caller can take the probe and
  // the needed length from one failed call.
  EXPECT_EQ(mt_cam_parse_probe("", probe, 25, buf, 42, &len), MT_EBUFS);
  EXPECT_EQ(len, 42);
  EXPECT_EQ(buf[0], '#');
  EXPECT_EQ(probe[1], 3.0);
  EXPECT_EQ(probe[11], -1.0);

  // A missing buffer with a claimed size, or a negative size, counts as a buffer that is too small
  // and not as a bad argument.
  EXPECT_EQ(mt_cam_parse_probe("", probe, 25, nullptr, 100, &len), MT_EBUFS);
  EXPECT_EQ(mt_cam_parse_probe("", probe, 25, buf, -1, &len), MT_EBUFS);
}

// Rows break one argument at a time. The markers are set again for each row, because the numbers,
// the buffer and the length must all still hold them after the call.
TEST(ParseProbe, BadArgumentsWriteNothing) {
  double probe[25];
  char buf[64];
  struct Row {
    const char* name;
    const char* text;
    double* probe;
    int32_t count;
    bool with_len;
  };
  const Row rows[] = {
      {"null post text", nullptr, probe, 25, true},
      {"null probe", "", nullptr, 25, true},
      {"null out_len", "", probe, 25, false},
      {"probe_count 24", "", probe, 24, true},
      {"negative probe_count", "", probe, -1, true},
  };
  for (const auto& row : rows) {
    for (double& v : probe) v = -7.0;
    std::memset(buf, '#', sizeof buf);
    int32_t len = -5;
    EXPECT_EQ(mt_cam_parse_probe(row.text, row.probe, row.count, buf, sizeof buf,
                                 row.with_len ? &len : nullptr),
              MT_EBADARGS)
        << row.name;
    EXPECT_EQ(len, -5) << row.name;
    EXPECT_EQ(buf[0], '#') << row.name;
    for (double v : probe) EXPECT_EQ(v, -7.0) << row.name;
  }
}

TEST(ParseProbe, EverySlot) {
  // Sets values that differ from the defaults in most slots. Slot 0 counts the 27 section headers,
  // the empty $91 included. Slots 19 to 24 hold counts: four motion words, one absolute and two
  // incremental ones, one string variable, two number variables and three drill cycles.
  const std::string post =
      "$722\n4\n$721\n7\n$752\n1\n$742\n2\n$515\n0\n$510\n1\n$753\n5000\n$743\n24000\n"
      "$755\n0.5\n$745\n100\n$710\n1\n$711\n4\n$715\n10\n$716\n5\n$530\n1\n$532\n2.25\n"
      "$525\n1\n$50\nA\n$60\nB\n$500\nG0 G1 G2 G3\n$502\nG90\n$504\nG91 G91.1\n"
      "$1000\ns (\"S\") = \"v\"\nn = 1\nm = 2\n$70\nG81 Z[z]\n$80\nG83 Z[z]\n$90\nG85 Z[z]\n"
      "$91\n";
  const Probe expected = {27, 4, 7, 1, 2, 44, 1, 5000, 24000, 0.5, 100, 1, 4, 10, 5,
                          1,  2.25, 1, 1, 4, 1, 2, 1, 2, 3};
  const ProbeResult result = parse_probe(post);
  EXPECT_EQ(result.rc, 25);
  // Compares slot by slot, so that a failure names the slot instead of printing two whole arrays.
  for (size_t i = 0; i < 25; ++i) EXPECT_EQ(result.probe[i], expected[i]) << "slot " << i;
}

// The lists are sorted and not in text order: sections by number, words by bytes, variables by
// upper-cased name. A drill entry reads section:next:word:retract, with "-" for a cycle that names
// no retract mode. Values are copied as they are, so a string may itself contain the separators
// ";" and "=". A section number too large for int32 becomes 2147483647.
TEST(ParseProbe, SummaryLines) {
  struct Row {
    const char* name;
    std::string post;
    const char* summary;
  };
  const Row rows[] = {
      {"sections ascending, empty ones too", "$1000\n$20\nA\n$10\n",
       "SEC=10,20,1000\nMOTION=\nABS=\nINCR=\nSVAR=\nNVAR=\nDRILL="},
      {"word sets in byte order", "$500\nG1 G0 G2\n$502\ng90\n$504\nG91 G91.1\n",
       "SEC=500,502,504\nMOTION=G0,G1,G2\nABS=G90\nINCR=G91,G91.1\nSVAR=\nNVAR=\nDRILL="},
      {"number variables by upper-cased name, six decimals", "$1000\nB = 2\na = 1.5\nc = -3\nd = 0.0000001\n",
       "SEC=1000\nMOTION=\nABS=\nINCR=\nSVAR=\nNVAR=A=1.500000;B=2.000000;C=-3.000000;"
       "D=0.000000\nDRILL="},
      {"string variables by upper-cased name, values unescaped",
       "$1000\nzeta (\"Z\") = \"x\"\nAlpha (\"A\") = \"y;k=v\"\n",
       "SEC=1000\nMOTION=\nABS=\nINCR=\nSVAR=ALPHA=y;k=v;ZETA=x\nNVAR=\nDRILL="},
      {"drill cycles with retract marks",
       "$70\nG83 Z[z] G98\n$71\nX[x]\n$80\nG81 Z[z]\n$81\nX[x]\n$90\nG82 Z[z] G99\n",
       "SEC=70,71,80,81,90\nMOTION=\nABS=\nINCR=\nSVAR=\nNVAR=\nDRILL=70:71:G83:0;80:81:G81:-;"
       "90:0:G82:1"},
      {"header digits beyond int32", "$99999999999\nA\n",
       "SEC=2147483647\nMOTION=\nABS=\nINCR=\nSVAR=\nNVAR=\nDRILL="},
  };
  for (const auto& row : rows) {
    const ProbeResult result = parse_probe(row.post);
    EXPECT_EQ(result.rc, 25) << row.name;
    EXPECT_EQ(result.summary, row.summary) << row.name;
  }
  const ProbeResult words = parse_probe("$500\nG1 G0 G2\n");
  EXPECT_EQ(words.probe[19], 3.0);
}

// A text saved by an editor that writes a UTF-8 byte order mark first.
TEST(ParseProbe, ByteOrderMarkBeforeTheFirstSectionIsSkipped) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Row {
    const char* name;
    std::string post;
    const char* summary;
  };
  // A mark that is not skipped makes its line ordinary text, since a header has to begin with $.
  // On a later line that leaves $20 inside section 10; with two marks the second hides $10, and no
  // section is found at all.
  const Row rows[] = {
      {"mark before the first header", bom + "$10\n%\n$722\n4\n",
       "SEC=10,722\nMOTION=\nABS=\nINCR=\nSVAR=\nNVAR=\nDRILL="},
      {"mark before a carriage-return line end", bom + "$10\r\n%\r\n",
       "SEC=10\nMOTION=\nABS=\nINCR=\nSVAR=\nNVAR=\nDRILL="},
      {"mark alone", bom, "SEC=\nMOTION=\nABS=\nINCR=\nSVAR=\nNVAR=\nDRILL="},
      // Only the very first bytes are a mark; elsewhere the bytes are text.
      {"mark on a later line", "$10\n%\n" + bom + "$20\nG0\n",
       "SEC=10\nMOTION=\nABS=\nINCR=\nSVAR=\nNVAR=\nDRILL="},
      {"two marks", bom + bom + "$10\n%\n",
       "SEC=\nMOTION=\nABS=\nINCR=\nSVAR=\nNVAR=\nDRILL="},
  };
  for (const auto& row : rows) {
    const ProbeResult result = parse_probe(row.post);
    EXPECT_EQ(result.rc, 25) << row.name;
    EXPECT_EQ(result.summary, row.summary) << row.name;
  }
  // 4 comes from section 722; had the header been missed, the slot would hold its default 3.
  EXPECT_EQ(parse_probe(bom + "$722\n4\n").probe[1], 4.0);
}

TEST(ParseProbe, SummaryAgreesWithTheInternalBuilder) {
  // The sections are out of numeric order and include a drill cycle, so both routes have to sort
  // and format the same way to agree.
  const std::string post = "$10\nG0\n$500\nG0 G1\n$1000\nx = 1\n$70\nG81 Z[z] G99\n";
  EXPECT_EQ(parse_probe(post).summary,
            mt::build_post_summary(mt::parse_post_definition(post)));
}

TEST(ParseProbe, TextEndsAtTheFirstNul) {
  // The s suffix keeps the bytes after the NUL in the string; passing c_str() ends the text there,
  // so section 20 must not appear in the summary.
  const std::string post = "$10\nA\n\0$20\nB\n"s;
  EXPECT_EQ(parse_probe(post.c_str()).summary,
            "SEC=10\nMOTION=\nABS=\nINCR=\nSVAR=\nNVAR=\nDRILL="s);
}

}  // namespace
