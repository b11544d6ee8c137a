/*
 * dll_caller.c - calls moltracore.dll the way the plug-in does: loads it with
 * LoadLibrary, resolves every export by name with GetProcAddress and calls
 * it through the Windows x64 calling convention, with cases whose results
 * are known.
 *
 * Usage: dll_caller.exe [path\to\moltracore.dll [repository root]]
 * With the repository root it also writes the sample programs kept in the
 * repository (examples/gcode, tests/vectric/data) and compares them byte for
 * byte.
 * Prints one line per failed check and a closing count; exits 0 only when
 * every check passed.
 *
 * The function pointer types are taken from the public header itself
 * (__typeof__ is not evaluated, so nothing is linked), which keeps them equal
 * to the declarations the plug-in compiles against.
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "moltracore.h"
#include "support/example_vectric_post.h"


/* The counters behind the exit code: main returns 0 only while failed is still 0. They have no
   lock, so checks must run on the main thread; pack_in_thread stores its result instead of
   checking it for this reason. */
static int passed;
static int failed;

/* A failed check is counted and printed, but control returns to the caller. Code that depends on
   the checked condition has to test it again, as nest_cases does with its context pointer. */
static void check(int ok, const char* what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    printf("FAIL: %s\n", what);
  }
}

/* Both strings must be NUL-terminated. The comparison ends at the first NUL, so callers also check
   the returned length, which would reveal bytes beyond an embedded NUL. */
static void check_text(const char* got, const char* want, const char* what) {
  if (strcmp(got, want) == 0) {
    ++passed;
  } else {
    ++failed;
    printf("FAIL: %s: got \"%s\", want \"%s\"\n", what, got, want);
  }
}

/* The long long parameters take int32_t return codes, int64_t coordinates and long file sizes
   without narrowing. */
static void check_int(long long got, long long want, const char* what) {
  if (got == want) {
    ++passed;
  } else {
    ++failed;
    printf("FAIL: %s: got %lld, want %lld\n", what, got, want);
  }
}

/* The comparison is exact, with no tolerance, because the expected values are meant to be met to
   the last bit. A NaN result fails, since NaN equals nothing. Seventeen significant digits are
   enough to tell two different doubles apart in the message. */
static void check_double(double got, double want, const char* what) {
  if (got == want) {
    ++passed;
  } else {
    ++failed;
    printf("FAIL: %s: got %.17g, want %.17g\n", what, got, want);
  }
}

/* Every export, one pointer each, resolved by name. */
#define MT_EXPORTS(X)                                                                      \
  X(mt_probe) X(mt_cam_probe) X(mt_nest_probe) X(mt_sum) X(mt_gcode_fmt) X(mt_cam_eval)    \
  X(mt_cam_parse_probe) X(mt_cam_runsection) X(mt_cam_fmtcoord) X(mt_cam_fmtfeed)          \
  X(mt_cam_fmtint) X(mt_cam_gcode_legacy) X(mt_gcode_vectric) X(mt_gcode_vectric_job)       \
  X(mt_nest_create)                                                                        \
  X(mt_nest_destroy) X(mt_nest_nfp) X(mt_nest_pack) X(mt_nest_compact) X(mt_findspot)      \
  X(mt_nest_selftest) X(mt_nest_offset) X(mt_nest_create_spaced) X(mt_version)              \
  X(mt_nest_optimise)

/* For mt_sum this expands to a static variable p_mt_sum of type pointer to that function, NULL
   until resolve_all fills it. The same list drives declaration and lookup, so a name added to
   MT_EXPORTS gets both. */
#define DECLARE_POINTER(name) static __typeof__(&name) p_##name;
MT_EXPORTS(DECLARE_POINTER)

static int resolve_all(HMODULE lib) {
  int ok = 1;
/* The cast goes through void (*)(void), the generic function pointer type, so that compilers do
   not warn about converting FARPROC to an unrelated signature. #name turns the macro argument into
   the string that GetProcAddress looks up. */
#define RESOLVE(name)                                                                     \
  p_##name = (__typeof__(&name))(void (*)(void))GetProcAddress(lib, #name);               \
  if (p_##name == NULL) {                                                                  \
    printf("FAIL: GetProcAddress(\"%s\") found nothing\n", #name);                        \
    ok = 0;                                                                                \
  }                                                                                        \
  check(p_##name != NULL, "resolve " #name);
  /* A missing name clears ok but does not end the walk, so one run reports all the missing
     exports. The caller must not start the cases when 0 comes back, because they call through
     these pointers without testing them. */
  MT_EXPORTS(RESOLVE)
#undef RESOLVE
  return ok;
}

/* ------------------------------------------------------------------ frame */

static void frame_cases(void) {
  char buf[64];
  /* The start value differs from both expected sums, so a call that returned the right count
     without storing a sum would be noticed. */
  double sum = -1.0;
  /* Doubles near 1e16 are 2 apart, so 1e16 + 1 rounds back to 1e16 and adding -1e16 leaves 0. In
     the second order the large terms cancel first and the 1 survives. The two results together pin
     the order of addition; a sum that regrouped its terms could give 1 for the first array. */
  const double values[] = {1e16, 1.0, -1e16};
  const double reordered[] = {-1e16, 1e16, 1.0};

  /* The number reported by the loaded library is compared with the constant compiled in from the
     header, so a library and header of different versions fail here. */
  check_int(p_mt_version(), MT_VERSION_NUMBER, "mt_version");
  check_int(p_mt_probe(), 3, "mt_probe");
  check_int(p_mt_cam_probe(), 4, "mt_cam_probe");
  check_int(p_mt_nest_probe(), 4, "mt_nest_probe");

  check_int(p_mt_sum(values, 3, &sum), 3, "mt_sum count");
  check_double(sum, 0.0, "mt_sum strictly left to right");
  check_int(p_mt_sum(reordered, 3, &sum), 3, "mt_sum count, reordered");
  check_double(sum, 1.0, "mt_sum reordered");
  check_int(p_mt_sum(NULL, 0, &sum), MT_EBADARGS, "mt_sum NULL values");

  /* The fill makes stray writes visible. "2.68" takes bytes 0 to 3 and its NUL byte 4, so byte 5
     must still be 'x' after the call. */
  memset(buf, 'x', sizeof buf);
  /* The double nearest to 2.675 lies slightly below it, so plain printf rounding to two decimals
     would give 2.67. The expected 2.68 requires rounding by the decimal value, with a half going
     away from zero; the -0.0005 case asks for the same on the negative side. */
  check_int(p_mt_gcode_fmt(2.675, 1, 2, buf, (int32_t)sizeof buf), 4, "mt_gcode_fmt 2.675 length");
  check_text(buf, "2.68", "mt_gcode_fmt 2.675 at 2 decimals");
  check(buf[5] == 'x', "mt_gcode_fmt leaves the byte after the NUL");
  check_int(p_mt_gcode_fmt(-0.0005, 1, 3, buf, (int32_t)sizeof buf), 6, "mt_gcode_fmt -0.0005");
  check_text(buf, "-0.001", "mt_gcode_fmt -0.0005 at 3 decimals");
  /* The second argument is the minimum number of digits before the point: with 3, the 12 is padded
     to 012. */
  check_int(p_mt_gcode_fmt(12.3, 3, 2, buf, (int32_t)sizeof buf), 6, "mt_gcode_fmt 12.3");
  check_text(buf, "012.30", "mt_gcode_fmt leading zeros");
  /* The capacity includes the terminating NUL. "1.500" has five characters, so a capacity of 5 is
     one short. */
  check_int(p_mt_gcode_fmt(1.5, 1, 3, buf, 5), MT_EBUFS, "mt_gcode_fmt cap = length");
  check_int(p_mt_gcode_fmt(1.5, 1, 16, buf, (int32_t)sizeof buf), MT_EBADARGS,
            "mt_gcode_fmt 16 decimals");
}

/* -------------------------------------------------------------- find spot */

static void findspot_cases(void) {
  /* A box is eight doubles: corner x, y, z, then size in x, y, z, then the load it can bear and
     the load it already bears. The last two follow from the weak_box cases: with 8 of 10 used, an
     item of weight 3 is refused (11 > 10) and one of weight 2 is accepted (10 is still within the
     limit). */
  const double box[8] = {0, 0, 0, 20, 20, 20, 100, 0};
  const double weak_box[8] = {0, 0, 0, 20, 20, 20, 10, 8};
  const double on_box[2] = {0, 0};
  /* The item is 10 wide and the box ends at x 20. Placed at x 15 it spans 15 to 25 and rests on
     the box for 5 of its 10 units, a support share of exactly 0.5. The required shares 0.5 and 0.6
     lie on the two sides of that limit. */
  const double half_off[2] = {15, 0};
  /* The better point, the origin, stands second, so an implementation that simply took the first
     fitting candidate would fail. */
  const double floor_points[4] = {50, 50, 0, 0};
  const double item[3] = {10, 10, 10};
  const double three[9] = {10, 10, 10, 10, 10, 50, 10, 10, 20};
  /* With an item 10 deep in a container 100 deep, y 45 covers 45 to 55 and is centred on 50. Mode
     1 has to pick it from among points that lie on the same x and the same floor. */
  const double centring[8] = {0, 0, 0, 20, 0, 45, 0, 60};
  /* The result is the index of the chosen item alternative followed by its x, y and z. The -7
     filler cannot be mistaken for a valid answer. */
  double out[4] = {-7, -7, -7, -7};

  /* A NULL box array is accepted together with a count of 0. The last check of this function
     passes NULL with a count of 1 and expects MT_EBADARGS. */
  check_int(p_mt_findspot(NULL, 0, floor_points, 2, item, 1, -1, 1.0, 100, 100, 100, 1.0, 0, out),
            1, "mt_findspot empty container");
  check(out[0] == 0 && out[1] == 0 && out[2] == 0 && out[3] == 0,
        "mt_findspot empty container: [0, 0, 0, 0]");

  check_int(p_mt_findspot(box, 1, on_box, 1, item, 1, -1, 1.0, 100, 100, 100, 1.0, 0, out), 1,
            "mt_findspot on a box");
  check(out[0] == 0 && out[1] == 0 && out[2] == 0 && out[3] == 20,
        "mt_findspot on a box: [0, 0, 0, 20]");

  check_int(p_mt_findspot(box, 1, half_off, 1, item, 1, -1, 1.0, 100, 100, 100, 0.5, 0, out), 1,
            "mt_findspot half supported, 0.5 required");
  check_double(out[1], 15, "mt_findspot half supported x");
  /* Earlier calls have overwritten out, so the marker is set again before the call that must find
     nothing and leave it alone. */
  out[0] = -7;
  check_int(p_mt_findspot(box, 1, half_off, 1, item, 1, -1, 1.0, 100, 100, 100, 0.6, 0, out), 0,
            "mt_findspot half supported, 0.6 required");
  check_double(out[0], -7, "mt_findspot leaves out untouched when nothing fits");

  check_int(p_mt_findspot(weak_box, 1, on_box, 1, item, 1, -1, 3.0, 100, 100, 100, 1.0, 0, out),
            0, "mt_findspot overloads the box below");
  check_int(p_mt_findspot(weak_box, 1, on_box, 1, item, 1, -1, 2.0, 100, 100, 100, 1.0, 0, out),
            1, "mt_findspot within the load limit");

  /* Above a 40 high box all three alternatives fit; only_item picks one. */
  {
    /* The alternatives are 10, 50 and 20 high, so on top of the box they reach 50, 90 and 60, all
       below the container height of 100. Index 1 can therefore come only from the only_item
       argument, where -1 in the other calls leaves the choice open. */
    const double base[8] = {0, 0, 0, 100, 100, 40, 100, 0};
    check_int(p_mt_findspot(base, 1, on_box, 1, three, 3, 1, 1.0, 100, 100, 100, 1.0, 0, out), 1,
              "mt_findspot only_item 1");
    check_double(out[0], 1, "mt_findspot only_item 1 chosen");
    check_double(out[3], 40, "mt_findspot only_item 1 height");
    /* An only_item beyond the alternatives counts as nothing found and returns 0, not MT_EBADARGS. */
    check_int(p_mt_findspot(base, 1, on_box, 1, three, 3, 5, 1.0, 100, 100, 100, 1.0, 0, out), 0,
              "mt_findspot only_item 5 of 3");
  }

  check_int(p_mt_findspot(NULL, 0, centring, 4, item, 1, -1, 1.0, 100, 100, 100, 1.0, 1, out), 1,
            "mt_findspot mode 1");
  check_double(out[2], 45, "mt_findspot mode 1 centres across y");

  check_int(p_mt_findspot(box, 1, on_box, 1, item, 1, -1, 1.0, 100, 100, 100, 1.0, 0, NULL),
            MT_EBADARGS, "mt_findspot NULL out");
  check_int(p_mt_findspot(NULL, 1, on_box, 1, item, 1, -1, 1.0, 100, 100, 100, 1.0, 0, out),
            MT_EBADARGS, "mt_findspot NULL boxes with a count");
}

/* ----------------------------------------------------------- post language */

static void eval_cases(void) {
  double value = -1.0;

  check_int(p_mt_cam_eval("2+3*4", NULL, NULL, 0, &value), 0, "mt_cam_eval");
  check_double(value, 14.0, "mt_cam_eval 2+3*4");
  {
    const double x = 4.0;
    /* Variable names and their values are parallel: the name string "x" goes with the one entry of
       the value array, and the count gives the number of values. */
    check_int(p_mt_cam_eval("x*2", "x", &x, 1, &value), 0, "mt_cam_eval with a variable");
    check_double(value, 8.0, "mt_cam_eval x*2");
  }
  /* Division by zero is a defined result of the language, not an error: the call still returns 0.
     Since value holds 8.0 from the previous case, the 0.0 must have been written by this call. */
  check_int(p_mt_cam_eval("10/0", NULL, NULL, 0, &value), 0, "mt_cam_eval 10/0");
  check_double(value, 0.0, "mt_cam_eval 10/0 gives 0");
  check_int(p_mt_cam_eval("1", NULL, NULL, 0, NULL), MT_EBADARGS, "mt_cam_eval NULL out");
}

static void summary_cases(void) {
  /* The text has 42 characters, which explains the capacities below: 43 leaves room for the NUL
     and just fits, 42 is one byte short. */
  static const char empty_summary[] = "SEC=\nMOTION=\nABS=\nINCR=\nSVAR=\nNVAR=\nDRILL=";
  static const double empty_probe[25] = {0, 3, 0, 0, 0, 46, 0, 0, 0, 0, 0, -1, 0,
                                         1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  /* The post mixes upper and lower case, unsorted words and a trailing comment after a number. The
     summary must list G0,G1,G2 in sorted upper case, put A before B with six decimals each, and
     read 4 from the line that carries the comment. */
  static const char post[] =
      "$10\r\nG90\r\n$20\r\n$500\r\nG1 g0 G2\r\n$722\r\n4 ' coordinate decimals\r\n"
      "$1000\r\nB = 2\r\na = 1.5\r\n";
  char buf[256];
  /* One slot more than the 25 that are filled. It keeps its -99.0 marker to show that the call
     stops after slot 24 even though a capacity of 26 is passed. */
  double probe[26];
  int32_t len = -1;
  int i;

  for (i = 0; i < 26; ++i) probe[i] = -99.0;
  memset(buf, 'x', sizeof buf);
  check_int(p_mt_cam_parse_probe("", probe, 26, buf, 43, &len), 25, "mt_cam_parse_probe empty");
  check_int(len, 42, "mt_cam_parse_probe empty length");
  check_text(buf, empty_summary, "mt_cam_parse_probe empty summary");
  check(buf[43] == 'x', "mt_cam_parse_probe leaves the byte after the NUL");
  for (i = 0; i < 25; ++i) check_double(probe[i], empty_probe[i], "mt_cam_parse_probe default");
  check_double(probe[25], -99.0, "mt_cam_parse_probe leaves slot 25");
  /* A text buffer that is too small and a bad argument behave differently: MT_EBUFS still stores
     the needed length, so a caller can allocate and repeat the call, while MT_EBADARGS leaves len
     at -1. */
  len = -1;
  check_int(p_mt_cam_parse_probe("", probe, 25, buf, 42, &len), MT_EBUFS,
            "mt_cam_parse_probe one byte short");
  check_int(len, 42, "mt_cam_parse_probe reports the length when short");
  len = -1;
  check_int(p_mt_cam_parse_probe("", probe, 24, buf, 43, &len), MT_EBADARGS,
            "mt_cam_parse_probe 24 probe slots");
  check_int(len, -1, "mt_cam_parse_probe writes no length on bad arguments");

  check_int(p_mt_cam_parse_probe(post, probe, 25, buf, (int32_t)sizeof buf, &len), 25,
            "mt_cam_parse_probe post");
  check_text(buf,
             "SEC=10,20,500,722,1000\nMOTION=G0,G1,G2\nABS=\nINCR=\nSVAR=\n"
             "NVAR=A=1.500000;B=2.000000\nDRILL=",
             "mt_cam_parse_probe post summary");
  check_double(probe[0], 5, "mt_cam_parse_probe section count");
  check_double(probe[1], 4, "mt_cam_parse_probe coordinate decimals");
  check_double(probe[19], 3, "mt_cam_parse_probe motion words");
  check_double(probe[23], 2, "mt_cam_parse_probe number variables");
}

/* ------------------------------------------------------- section runner */

static void runner_cases(void) {
  static const char post[] = "$10\nX[AX] Y[AY]\n$12\n(NEXT)\n";
  /* Sections are written in the order of this array. Section 10 gives 13 characters, the
     separating line feed one and section 12 six, hence the length of 20 for 2 lines. The text has
     no line feed at its end. */
  const int32_t sections[2] = {10, 12};
  const double values[2] = {1.0, 2.0};
  char buf[64];
  int32_t len = -1;
  int32_t lines = -1;

  /* The names arrive as one string separated by line feeds and match the values by position, so AX
     is 1.0 and AY is 2.0. */
  check_int(p_mt_cam_runsection(post, sections, 2, "AX\nAY", values, 2, NULL, NULL, 0, buf,
                                (int32_t)sizeof buf, &len, &lines),
            20, "mt_cam_runsection");
  check_text(buf, "X1.000 Y2.000\n(NEXT)", "mt_cam_runsection text");
  check_int(lines, 2, "mt_cam_runsection line count");
  len = -1;
  lines = -1;
  /* A NULL buffer with capacity 0 is a size query: the code is MT_EBUFS, yet the length and line
     count are filled in as for the full call. */
  check_int(p_mt_cam_runsection(post, sections, 2, "AX\nAY", values, 2, NULL, NULL, 0, NULL, 0,
                                &len, &lines),
            MT_EBUFS, "mt_cam_runsection NULL output");
  check_int(len, 20, "mt_cam_runsection length without output");
  check_int(lines, 2, "mt_cam_runsection lines without output");
  check_int(p_mt_cam_runsection(post, NULL, 1, NULL, NULL, 0, NULL, NULL, 0, buf,
                                (int32_t)sizeof buf, &len, &lines),
            MT_EBADARGS, "mt_cam_runsection NULL sections with a count");

  /* At three decimals -0.0004 rounds to zero and must lose its minus sign. With the forced sign it
     becomes "+0,000", not "-0,000". */
  check_int(p_mt_cam_fmtcoord(-0.0004, 3, 1, ',', buf, (int32_t)sizeof buf), 6,
            "mt_cam_fmtcoord");
  check_text(buf, "+0,000", "mt_cam_fmtcoord sign and separator");
  /* The feed is first brought to a multiple of the step, 1234.4 to 1230 for a step of 10, and then
     limited to 1000. The next call passes 0.0 as the limit, which switches it off and leaves 1230
     visible. */
  check_int(p_mt_cam_fmtfeed(1234.4, 0, 10.0, 1000.0, '.', buf, (int32_t)sizeof buf), 4,
            "mt_cam_fmtfeed");
  check_text(buf, "1000", "mt_cam_fmtfeed capped");
  check_int(p_mt_cam_fmtfeed(1234.4, 0, 10.0, 0.0, '.', buf, (int32_t)sizeof buf), 4,
            "mt_cam_fmtfeed uncapped");
  check_text(buf, "1230", "mt_cam_fmtfeed step");
  /* Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding away from zero would
     turn 2.5 into 3, and truncation would turn 3.5 into 3, so the cases rule out both. */
  check_int(p_mt_cam_fmtint(2.5, buf, (int32_t)sizeof buf), 1, "mt_cam_fmtint 2.5");
  check_text(buf, "2", "mt_cam_fmtint 2.5 to even");
  check_int(p_mt_cam_fmtint(-2.5, buf, (int32_t)sizeof buf), 2, "mt_cam_fmtint -2.5");
  check_text(buf, "-2", "mt_cam_fmtint -2.5 to even");
  check_int(p_mt_cam_fmtint(3.5, buf, (int32_t)sizeof buf), 1, "mt_cam_fmtint 3.5");
  check_text(buf, "4", "mt_cam_fmtint 3.5 to even");
  check_int(p_mt_cam_fmtint(3.0, NULL, 8), MT_EBUFS, "mt_cam_fmtint NULL output");
}

/* ----------------------------------------------------- G-code generation */

static void gcode_cases(void) {
  static const char post[] = "$10\n(START)\n$12\n(HEAD)\n$80\n(PREP)\n$25\nG0 Z[ZS]\n"
                             "$20\nG0 X[AX] Y[AY]\n$40\nG1 X[AX] Y[AY] Z[AZ] F[F]\n"
                             "$15\n(END)\n$17\nM30\n";
  /* The same post without motion sections cannot write a toolpath's moves. */
  static const char no_motion[] = "$10\n(START)\n$25\nG0 Z[ZS]\n";
  static const char program[] = "(START)\n(HEAD)\n(PREP)\nG0 Z5.000\n(END)\nM30\n";
  const double settings[8] = {5.0, -1.0, -2.0, 1.0, 1.0, 18000.0, 1000.0, 300.0};
  char buf[256];
  char msg[64];
  int32_t len = -1;
  int32_t lines = -1;
  int32_t msg_len = -1;

  memset(msg, 'x', sizeof msg);
  check_int(p_mt_cam_gcode_legacy(post, NULL, NULL, 0, settings, 8, buf, (int32_t)sizeof buf,
                                  &len, &lines, msg, (int32_t)sizeof msg, &msg_len),
            (int32_t)strlen(program), "mt_cam_gcode_legacy");
  check_text(buf, program, "mt_cam_gcode_legacy program");
  check_int(lines, 6, "mt_cam_gcode_legacy line count");
  check_int(msg_len, 0, "mt_cam_gcode_legacy no messages");
  check(msg[0] == '\0' && msg[1] == 'x', "mt_cam_gcode_legacy empty messages copied");

  /* Two records: a rapid and a linear move. */
  {
    int32_t types[2] = {1, 3};
    double data[24];
    memset(data, 0, sizeof data);
    data[0] = 10.0; /* rapid to X10 Y20 */
    data[1] = 20.0;
    data[12] = 30.0; /* linear to X30 Y40 Z-1 */
    data[13] = 40.0;
    data[14] = -1.0;
    data[15] = 500.0;
    check(p_mt_cam_gcode_legacy(post, types, data, 2, settings, 8, buf, (int32_t)sizeof buf,
                                &len, &lines, NULL, 0, &msg_len) == len,
          "mt_cam_gcode_legacy with records returns the program length");
    check(len > (int32_t)strlen(program), "mt_cam_gcode_legacy records add lines");
    check_int(p_mt_cam_gcode_legacy(no_motion, types, data, 2, settings, 8, buf,
                                    (int32_t)sizeof buf, &len, &lines, NULL, 0, &msg_len),
              MT_EPOST, "mt_cam_gcode_legacy refuses a post without motion sections");
  }

  len = -1;
  check_int(p_mt_cam_gcode_legacy(post, NULL, NULL, 0, settings, 7, buf, (int32_t)sizeof buf,
                                  &len, &lines, NULL, 0, &msg_len),
            MT_EBADARGS, "mt_cam_gcode_legacy 7 settings");
  check_int(len, -1, "mt_cam_gcode_legacy writes no length on bad arguments");
  check_int(p_mt_cam_gcode_legacy(post, NULL, NULL, 0, settings, 8, buf, 10, &len, &lines, NULL,
                                  0, &msg_len),
            MT_EBUFS, "mt_cam_gcode_legacy short output");
  check_int(len, (int32_t)strlen(program), "mt_cam_gcode_legacy length when short");
}

/* -------------------------------------------------------------- Vectric */

static void vectric_cases(void) {
  const char* const post = kExampleVectricPost;
  /* Words that repeat the previous value are left out, while the spaces around them stay. N70
     moves in X alone at the same feed, so Y, Z and F vanish; N90 keeps F800 from N80 and shows
     none. The uneven gaps and trailing blanks are thus part of the expected bytes. */
  static const char program[] =
      "N10 G21 G90\r\n"
      "N20 T1 M6\r\n"
      "N30 G0 Z5.000\r\n"
      "N40 S18000 M3\r\n"
      "N50 G0 X0.000 Y0.000 Z5.000\r\n"
      "N60 G1   Z-1.000 F500\r\n"
      "N70 G1 X10.000  \r\n"
      "N80 G1  Y10.000  F800\r\n"
      "N90 G2 X20.000  I5.000 J0.000 \r\n"
      "N100 G2 X30.000  I5.000 J0.000\r\n"
      "N110 G0   Z5.000\r\n"
      "N120 G0 Z5.000\r\n"
      "N130 M5\r\n"
      "M30\r\n";
  /* Three kinds occur: 1 rapid, 2 feed and 3 arc, each with eight doubles. After x, y and z a feed
     move carries its feed rate. An arc carries the centre offset first, then the feed and a flag
     that is 1 for clockwise: from (10, 10) the offset (5, 0) puts the centre at (15, 10) and the
     end at (20, 10). */
  static const int32_t kinds[7] = {1, 2, 2, 2, 3, 3, 1};
  static const double moves[56] = {
      0, 0, 5, 0, 0, 0, 0, 0,     /* rapid */
      0, 0, -1, 500, 0, 0, 0, 0,  /* feed */
      10, 0, -1, 500, 0, 0, 0, 0, /* feed */
      10, 10, -1, 800, 0, 0, 0, 0, /* feed */
      20, 10, -1, 5, 0, 800, 1, 0, /* clockwise arc */
      30, 10, -1, 5, 0, 800, 1, 0, /* clockwise arc */
      30, 10, 5, 0, 0, 0, 0, 0,   /* rapid */
  };
  /* The first record is valid and the second is not. Since len and lines must stay at -1, the
     refusal may not leave behind results from the part already processed. */
  static const int32_t bad_kinds[2] = {1, 4};
  char buf[512];
  int32_t len = -1;
  int32_t lines = -1;

  check_int(p_mt_gcode_vectric(post, kinds, moves, 7, 18000.0, 1.0, 5.0, buf, (int32_t)sizeof buf,
                               &len, &lines),
            259, "mt_gcode_vectric");
  check_text(buf, program, "mt_gcode_vectric program");
  check_int(lines, 14, "mt_gcode_vectric line count");
  /* The program has 259 characters, so this capacity lacks the byte for the NUL; 260 would be the
     smallest that works. */
  check_int(p_mt_gcode_vectric(post, kinds, moves, 7, 18000.0, 1.0, 5.0, buf, 259, &len, &lines),
            MT_EBUFS, "mt_gcode_vectric one byte short");
  len = -1;
  lines = -1;
  check_int(p_mt_gcode_vectric(post, bad_kinds, moves, 2, 18000.0, 1.0, 5.0, buf,
                               (int32_t)sizeof buf, &len, &lines),
            MT_EKIND, "mt_gcode_vectric unknown kind");
  check(len == -1 && lines == -1, "mt_gcode_vectric writes nothing for an unknown kind");
  check_int(p_mt_gcode_vectric(post, NULL, moves, 1, 18000.0, 1.0, 5.0, buf, (int32_t)sizeof buf,
                               &len, &lines),
            MT_EBADARGS, "mt_gcode_vectric NULL kinds with a count");

  /* The extended export: the same program, also through a post that takes
   * everything from the example as its base; refusals write nothing. */
  len = -1;
  lines = -1;
  /* The NULL after the post stands for no base post. The string after it supplies a named value,
     and the program must come out unchanged by it. */
  check_int(p_mt_gcode_vectric_job(post, NULL, "DATE=2026-12-25", kinds, moves, 7, 18000.0, 1.0,
                                   5.0, buf, (int32_t)sizeof buf, &len, &lines),
            259, "mt_gcode_vectric_job");
  check_text(buf, program, "mt_gcode_vectric_job program");
  /* The file name in POST_BASE is not opened by this caller: the text of the base is handed over
     as the second argument. When that argument is NULL, the next call must give MT_ENOBASE. */
  check_int(p_mt_gcode_vectric_job("POST_BASE = \"example.pp\"\n", post, NULL, kinds, moves, 7,
                                   18000.0, 1.0, 5.0, buf, (int32_t)sizeof buf, &len, &lines),
            259, "mt_gcode_vectric_job with a base post");
  check_text(buf, program, "mt_gcode_vectric_job program of the base post");
  len = -1;
  lines = -1;
  check_int(p_mt_gcode_vectric_job("POST_BASE = \"example.pp\"\n", NULL, NULL, kinds, moves, 7,
                                   18000.0, 1.0, 5.0, buf, (int32_t)sizeof buf, &len, &lines),
            MT_ENOBASE, "mt_gcode_vectric_job without its base post");
  check(len == -1 && lines == -1, "mt_gcode_vectric_job writes nothing without its base post");
  {
    /* The records before the tool change are valid moves that the post can write, so the error
       must come from the third record, of kind 0. */
    static const int32_t change_kinds[4] = {1, 2, 0, 2};
    static const double change_moves[32] = {
        0, 0, 5, 0, 0, 0, 0, 0,     /* rapid */
        0, 0, -1, 500, 0, 0, 0, 0,  /* feed */
        12000, 2, 0, 0, 0, 0, 0, 0, /* another tool, and the post has no TOOLCHANGE */
        10, 0, -1, 500, 0, 0, 0, 0, /* feed */
    };
    check_int(p_mt_gcode_vectric(post, change_kinds, change_moves, 4, 18000.0, 1.0, 5.0, buf,
                                 (int32_t)sizeof buf, &len, &lines),
              MT_ETOOLCHANGE, "mt_gcode_vectric tool change the post cannot write");
  }
}

/* -------------------------------------------------------------- nesting */

static double path_area(const int64_t* xy, int32_t count) {
  /* The shoelace formula, with each edge adding (y1 + y2) * (x1 - x2). For the rectangle (0, 0),
     (100, 0), (100, 50), (0, 50) only the top edge counts: 100 * 100 = 10000, halved to 5000. The
     result is positive for counter-clockwise outlines and negative for clockwise ones. */
  double sum = 0.0;
  int32_t i;
  for (i = 0; i < count; ++i) {
    /* The modulo joins the last vertex to the first, closing the outline without a repeated point.
       The coordinates become doubles before they are multiplied, so large values cannot overflow
       int64_t. */
    const int32_t j = (i + 1) % count;
    sum += ((double)xy[2 * i + 1] + (double)xy[2 * j + 1]) * ((double)xy[2 * i] - (double)xy[2 * j]);
  }
  return sum * 0.5;
}

static void nest_cases(void) {
  /* Part 0: the 100 by 50 sheet-sized rectangle; part 1: a 30 by 20 one. */
  static const int64_t points[16] = {0, 0, 100, 0, 100, 50, 0, 50, 0, 0, 30, 0, 30, 20, 0, 20};
  /* Offsets count vertices, not array elements: part 1 starts at vertex 4, which is points[8].
     Widths and heights are the extents of the outlines in the same order. */
  static const int32_t offsets[2] = {0, 4};
  static const int32_t counts[2] = {4, 4};
  static const int64_t widths[2] = {100, 30};
  static const int64_t heights[2] = {50, 20};
  int64_t xy[64];
  int32_t path_counts[4];
  int32_t paths = -1;
  int32_t total;
  int32_t i;
  mt_nest* nest = p_mt_nest_create(points, offsets, counts, widths, heights, 2, 100, 50);

  check(nest != NULL, "mt_nest_create");
  /* The calls below need a context, so there is nothing further to test without one. */
  if (nest == NULL) return;

  /* NULL buffers with zero capacities ask for the sizes: the return value is the vertex total and
     paths receives the number of outlines. */
  total = p_mt_nest_nfp(nest, 0, 1, NULL, 0, NULL, 0, &paths);
  check(total >= 4, "mt_nest_nfp vertex total");
  check_int(paths, 1, "mt_nest_nfp one path");
  /* xy has 64 elements, enough for 32 vertices, so a larger total must not reach the second call.
     The coordinate capacity counts int64_t elements, therefore 2 * total. */
  if (total >= 4 && total <= 32 && paths == 1) {
    int64_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    check_int(p_mt_nest_nfp(nest, 0, 1, xy, 2 * total, path_counts, 4, &paths), total,
              "mt_nest_nfp with buffers");
    check_int(path_counts[0], total, "mt_nest_nfp path vertex count");
    for (i = 0; i < total; ++i) {
      /* The first vertex sets all four bounds; starting from the zeros would give wrong limits for
         an outline that lies away from the origin. */
      if (i == 0 || xy[2 * i] < min_x) min_x = xy[2 * i];
      if (i == 0 || xy[2 * i] > max_x) max_x = xy[2 * i];
      if (i == 0 || xy[2 * i + 1] < min_y) min_y = xy[2 * i + 1];
      if (i == 0 || xy[2 * i + 1] > max_y) max_y = xy[2 * i + 1];
    }
    /* The no-fit polygon of two upright rectangles is a rectangle with added sides: (100 + 30) *
       (50 + 20) = 9100. It starts at (-30, -20), where part 1 just touches part 0 from the lower
       left. */
    check_double(path_area(xy, total), 9100.0, "mt_nest_nfp area");
    check(min_x == -30 && min_y == -20 && max_x == 100 && max_y == 50,
          "mt_nest_nfp bounds (-30, -20) to (100, 50)");
  }
  check_int(p_mt_nest_nfp(nest, 0, 2, NULL, 0, NULL, 0, &paths), MT_EBADARGS,
            "mt_nest_nfp index out of range");

  {
    /* Piece i may use the piece_counts[i] candidates that begin at candidates[starts[i]]. Here
       each piece has a single choice, part 1. */
    static const int32_t candidates[3] = {1, 1, 1};
    static const int32_t starts[3] = {0, 1, 2};
    static const int32_t piece_counts[3] = {1, 1, 1};
    /* Mode 0 lines the pieces up along x at 0, 30 and 60. Mode 3 fills the height first: two
       pieces reach y 40, a third would need 60 of the available 50, so it opens a new column at x
       30. */
    static const int64_t want_x0[3] = {0, 30, 60};
    static const int64_t want_y0[3] = {0, 0, 0};
    static const int64_t want_x3[3] = {0, 0, 30};
    static const int64_t want_y3[3] = {0, 20, 0};
    int32_t part[3], sheet[3], placed = -1, sheets = -1;
    int64_t x[3], y[3];
    check_int(p_mt_nest_pack(nest, candidates, starts, piece_counts, 3, 0, part, sheet, x, y,
                             &placed, &sheets),
              3, "mt_nest_pack mode 0");
    check_int(placed, 3, "mt_nest_pack placed");
    check_int(sheets, 1, "mt_nest_pack sheets");
    for (i = 0; i < 3; ++i) {
      check(part[i] == 1 && sheet[i] == 0 && x[i] == want_x0[i] && y[i] == want_y0[i],
            "mt_nest_pack mode 0 position");
    }
    check_int(p_mt_nest_pack(nest, candidates, starts, piece_counts, 3, 3, part, sheet, x, y,
                             &placed, &sheets),
              3, "mt_nest_pack mode 3");
    for (i = 0; i < 3; ++i) {
      check(sheet[i] == 0 && x[i] == want_x3[i] && y[i] == want_y3[i],
            "mt_nest_pack mode 3 position");
    }
    check_int(p_mt_nest_pack(nest, candidates, starts, piece_counts, 3, 0, part, sheet, x, y,
                             &placed, NULL),
              MT_EBADARGS, "mt_nest_pack NULL out_sheets");
  }

  {
    /* Three 30 by 20 pieces fit side by side in the 100 by 50 sheet: the
     * search ends at a used length of 60, on one thread and on two. */
    static const int32_t candidates[3] = {1, 1, 1};
    static const int32_t starts[3] = {0, 1, 2};
    static const int32_t piece_counts[3] = {1, 1, 1};
    int32_t part[3], sheet[3], placed = -1, sheets = -1, threads;
    int64_t x[3], y[3], right = 0;
    for (threads = 1; threads <= 2; ++threads) {
      /* The arguments 0.0 and 40 are the budget of the search. The call after the loop sets both
         to zero and must be refused, so one of them has to be positive. */
      check_int(p_mt_nest_optimise(nest, candidates, starts, piece_counts, 3, 0.0, 40, 7, threads,
                                   NULL, NULL, part, sheet, x, y, &placed, &sheets),
                3, "mt_nest_optimise");
      check_int(sheets, 1, "mt_nest_optimise sheets");
      right = 0;
      for (i = 0; i < 3; ++i)
        if (x[i] + 30 > right) right = x[i] + 30;
      /* Two pieces stacked are 40 high and a third does not fit above them, so two columns of 30
         are the shortest layout. The row that mode 0 builds would end at 90 and fail this check. */
      check(right <= 60, "mt_nest_optimise used length at most 60");
    }
    check_int(p_mt_nest_optimise(nest, candidates, starts, piece_counts, 3, 0.0, 0, 7, 1, NULL,
                                 NULL, part, sheet, x, y, &placed, &sheets),
              MT_EBADARGS, "mt_nest_optimise without a budget");
  }

  {
    static const int32_t parts[2] = {1, 1};
    static const int32_t on_sheet[2] = {0, 0};
    /* After one pass the second piece stands at x 40, the right edge of the first piece at its old
       position (10 + 30). The first piece has by then moved to 0, and the later passes close that
       gap of 10 to reach x 30. */
    static const int64_t xs[2] = {10, 60};
    static const int64_t ys[2] = {10, 5};
    int64_t x[2], y[2];
    check_int(p_mt_nest_compact(nest, parts, on_sheet, xs, ys, 2, 1, x, y), 2,
              "mt_nest_compact one pass");
    check(x[0] == 0 && y[0] == 0 && x[1] == 40 && y[1] == 0,
          "mt_nest_compact one pass: (0, 0) and (40, 0)");
    check_int(p_mt_nest_compact(nest, parts, on_sheet, xs, ys, 2, 3, x, y), 2,
              "mt_nest_compact three passes");
    check(x[0] == 0 && y[0] == 0 && x[1] == 30 && y[1] == 0,
          "mt_nest_compact three passes: (0, 0) and (30, 0)");
  }

  {
    /* The 30 by 20 rectangle grown by 5: its straight edges 5 further out. */
    int64_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    /* points + 8 is the outline of part 1. The total of at least 8 reflects that growing replaces
       each of the four corners by two or more vertices. */
    total = p_mt_nest_offset(points + 8, 4, 5, 1.0, NULL, 0, NULL, 0, &paths);
    check_int(paths, 1, "mt_nest_offset one path");
    check(total >= 8 && total <= 32, "mt_nest_offset vertex total");
    if (total >= 8 && total <= 32) {
      check_int(p_mt_nest_offset(points + 8, 4, 5, 1.0, xy, 64, path_counts, 4, &paths), total,
                "mt_nest_offset with buffers");
      for (i = 0; i < total; ++i) {
        if (i == 0 || xy[2 * i] < min_x) min_x = xy[2 * i];
        if (i == 0 || xy[2 * i] > max_x) max_x = xy[2 * i];
        if (i == 0 || xy[2 * i + 1] < min_y) min_y = xy[2 * i + 1];
        if (i == 0 || xy[2 * i + 1] > max_y) max_y = xy[2 * i + 1];
      }
      check(min_x == -5 && min_y == -5 && max_x == 35 && max_y == 25,
            "mt_nest_offset bounds (-5, -5) to (35, 25)");
    }
    check_int(p_mt_nest_offset(points, 4, 5, 0.0, NULL, 0, NULL, 0, NULL), MT_EBADARGS,
              "mt_nest_offset NULL out_path_count");
  }

  {
    /* Spacing 10 and margin 5: three 30 by 20 parts in a row, 10 apart. */
    static const int32_t one[3] = {1, 1, 1};
    static const int32_t starts[3] = {0, 1, 2};
    int32_t part[3], sheet[3], placed = -1, sheets = -1;
    int64_t x[3], y[3];
    /* The sheet fits exactly: three widths of 30, two gaps of 10 and two margins of 5 make 120.
       Two rows would need 20 + 10 + 20 plus the margins, 60 in all, and the sheet is 50 high. */
    mt_nest* spaced = p_mt_nest_create_spaced(points, offsets, counts, widths, heights, 2, 120,
                                              50, 10, 5);
    check(spaced != NULL, "mt_nest_create_spaced");
    if (spaced != NULL) {
      /* The array one serves both as candidate list and as piece counts, since both hold three
         times the value 1. */
      check_int(p_mt_nest_pack(spaced, one, starts, one, 3, 0, part, sheet, x, y, &placed,
                               &sheets),
                3, "mt_nest_pack spaced");
      check(x[0] == 5 && y[0] == 5, "mt_nest_pack spaced: first part at the margin");
      /* The nominal distance is 30 + 10 = 40. The range from 38 to 44 leaves room for the
         approximation of the grown outlines in integer coordinates. */
      check(x[1] - x[0] >= 38 && x[1] - x[0] <= 44, "mt_nest_pack spaced: second part 10 on");
      p_mt_nest_destroy(spaced);
    }
  }

  p_mt_nest_destroy(nest);
  /* Destroying NULL must be harmless; the early exit in nest_thread_cases relies on it. */
  p_mt_nest_destroy(NULL);
  check(p_mt_nest_create(points, offsets, counts, widths, NULL, 1, 100, 50) == NULL,
        "mt_nest_create NULL heights");
}

/* Several Windows threads pack on one context at the same time; they share
 * its cache of no-fit polygons and its mutex, and each gets the result of a
 * call made alone. */
struct PackJob {
  /* The context is the one member that jobs may share. The result arrays belong to a single job,
     so threads write to separate memory and can be compared afterwards. */
  mt_nest* nest;
  int32_t result;
  int32_t part[6];
  int32_t sheet[6];
  int64_t x[6];
  int64_t y[6];
};

static DWORD WINAPI pack_in_thread(LPVOID arg) {
  /* Rectangles and L shapes alternate, so the packing needs no-fit polygons for several pairs of
     parts. The arrays are constant, and threads can read them together. */
  static const int32_t candidates[6] = {1, 2, 1, 2, 1, 2};
  static const int32_t starts[6] = {0, 1, 2, 3, 4, 5};
  static const int32_t counts[6] = {1, 1, 1, 1, 1, 1};
  struct PackJob* job = (struct PackJob*)arg;
  int32_t placed = 0;
  int32_t sheets = 0;
  /* The function records the outcome without checking it. It has the signature CreateThread
     demands, but nest_thread_cases also calls it directly to obtain the reference result. */
  job->result = p_mt_nest_pack(job->nest, candidates, starts, counts, 6, 0, job->part, job->sheet,
                               job->x, job->y, &placed, &sheets);
  return 0;
}

static void nest_thread_cases(void) {
  /* Part 0 unused, part 1 a 30 by 20 rectangle, part 2 an L of 40 by 40. */
  static const int64_t points[28] = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 30, 0, 30, 20, 0, 20,
                                     0, 0, 40, 0, 40, 15, 15, 15, 15, 40, 0, 40};
  static const int32_t offsets[3] = {0, 4, 8};
  static const int32_t counts[3] = {4, 4, 6};
  static const int64_t widths[3] = {10, 30, 40};
  static const int64_t heights[3] = {10, 20, 40};
  struct PackJob alone;
  struct PackJob jobs[4];
  HANDLE handles[4];
  int i;
  mt_nest* first = p_mt_nest_create(points, offsets, counts, widths, heights, 3, 100, 60);
  /* A second context with the same parts keeps the lone run from filling the cache of the shared
     one. The threads therefore meet an empty cache and have to fill it at the same time. */
  mt_nest* shared = p_mt_nest_create(points, offsets, counts, widths, heights, 3, 100, 60);
  check(first != NULL && shared != NULL, "mt_nest_create for threads");
  if (first == NULL || shared == NULL) {
    p_mt_nest_destroy(first);
    p_mt_nest_destroy(shared);
    return;
  }
  /* Zeroed results give memcmp defined bytes to compare, even for entries a call might not have
     written. The compared members are plain integer arrays, so no padding enters the comparison. */
  memset(&alone, 0, sizeof alone);
  alone.nest = first;
  pack_in_thread(&alone);
  check_int(alone.result, 6, "mt_nest_pack places all six pieces");
  for (i = 0; i < 4; ++i) {
    memset(&jobs[i], 0, sizeof jobs[i]);
    jobs[i].nest = shared;
    handles[i] = CreateThread(NULL, 0, pack_in_thread, &jobs[i], 0, NULL);
    check(handles[i] != NULL, "CreateThread");
  }
  /* All started threads must finish before this function goes on: they write into jobs on this
     stack and use shared, which is destroyed below. */
  for (i = 0; i < 4; ++i) {
    /* A thread that could not be created has already been counted as a failure; there is no handle
       to wait for and no result to compare. */
    if (handles[i] == NULL) continue;
    WaitForSingleObject(handles[i], INFINITE);
    CloseHandle(handles[i]);
    check(jobs[i].result == alone.result &&
              memcmp(jobs[i].part, alone.part, sizeof alone.part) == 0 &&
              memcmp(jobs[i].sheet, alone.sheet, sizeof alone.sheet) == 0 &&
              memcmp(jobs[i].x, alone.x, sizeof alone.x) == 0 &&
              memcmp(jobs[i].y, alone.y, sizeof alone.y) == 0,
          "mt_nest_pack on one context from four threads gives the lone result");
  }
  p_mt_nest_destroy(first);
  p_mt_nest_destroy(shared);
}

/* ------------------------------------------------------------ self test */

static void selftest_cases(void) {
  int64_t out[5] = {-7, -7, -7, -7, -7};
  check_int(p_mt_nest_selftest(2, out), 0, "mt_nest_selftest 2");
  /* Slot 0 holds the number of paths and slot 4 the area. The area of case 0, 9100, equals that of
     the no-fit polygon computed in nest_cases. */
  check(out[0] == 1 && out[1] == 6 && out[2] == 280 && out[3] == 120 && out[4] == 2600,
        "mt_nest_selftest 2 summary [1, 6, 280, 120, 2600]");
  check_int(p_mt_nest_selftest(0, out), 0, "mt_nest_selftest 0");
  check(out[0] == 1 && out[4] == 9100, "mt_nest_selftest 0: one path of area 9100");
  check_int(p_mt_nest_selftest(1, out), 0, "mt_nest_selftest 1");
  check(out[0] == 1 && out[4] == 23600, "mt_nest_selftest 1: one path of area 23600");
  /* The earlier cases have filled out, so the marker is needed again to show that an unknown case
     number writes nothing. */
  out[0] = -7;
  check_int(p_mt_nest_selftest(3, out), MT_EBUFS, "mt_nest_selftest unknown case");
  check(out[0] == -7, "mt_nest_selftest unknown case leaves out");
  check_int(p_mt_nest_selftest(0, NULL), MT_EBADARGS, "mt_nest_selftest NULL out");
}

/* ------------------------------------------------ programs kept in the repo */

/* Reads a whole file; NULL when it cannot be read. The caller frees it. */
static char* read_file(const char* root, const char* relative, long* size) {
  char path[1024];
  FILE* f;
  char* text;
  long n;
  snprintf(path, sizeof path, "%s/%s", root, relative);
  /* Binary mode keeps carriage returns as they are in the file; text mode would drop them on
     Windows and the byte comparison could not hold. */
  f = fopen(path, "rb");
  if (f == NULL) return NULL;
  if (fseek(f, 0, SEEK_END) != 0 || (n = ftell(f)) < 0 || fseek(f, 0, SEEK_SET) != 0) {
    fclose(f);
    return NULL;
  }
  /* The additional byte holds the NUL that lets the content be used as a C string. It also keeps
     the request above zero for an empty file. The reported size does not include it. */
  text = (char*)malloc((size_t)n + 1);
  if (text != NULL && fread(text, 1, (size_t)n, f) != (size_t)n) {
    free(text);
    text = NULL;
  }
  fclose(f);
  if (text == NULL) return NULL;
  text[n] = '\0';
  *size = n;
  return text;
}

static int same_word(const char* a, size_t n, const char* b) {
  size_t i;
  /* Comparing lengths first rejects a mere prefix and keeps b[i] in range. The word at a has no
     terminator of its own, it ends after n characters. */
  if (strlen(b) != n) return 0;
  for (i = 0; i < n; ++i) {
    char c = a[i];
    char d = b[i];
    /* Only ASCII letters are folded, so the result does not depend on the locale. */
    if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
    if (d >= 'A' && d <= 'Z') d = (char)(d + 32);
    if (c != d) return 0;
  }
  return 1;
}

/* The toolpath text of examples/gcode: TYPE,d0,...,d11 per line, "#" lines
 * skipped, a first line "#settings" with the eight job settings. Returns the
 * record count, or -1 when the text is not understood. */
static int32_t read_toolpath(char* text, int32_t* types, double* data, int32_t max_records,
                             double* settings) {
  /* The position in this table is the type number passed to the library, so the order must not
     change. */
  static const char* const names[7] = {"ToolChange", "Rapid", "LinearFrom", "Linear",
                                       "Arc",        "Position", "DrillHole"};
  int32_t count = 0;
  char* line = text;
  while (*line != '\0') {
    char* end = strchr(line, '\n');
    /* The start of the next line is found before the line feed is overwritten. The cut is needed
       because strtod skips white space, line feeds included, and would otherwise read a number
       from the following line. The caller's text is modified in the process. */
    char* next = end != NULL ? end + 1 : line + strlen(line);
    if (end != NULL) *end = '\0';
    /* This test has to come before the one for '#', which would skip the settings as a comment. */
    if (strncmp(line, "#settings", 9) == 0) {
      char* p = line + 9;
      int i;
      for (i = 0; i < 8; ++i) {
        settings[i] = strtod(p, &p);
        if (*p == ',') ++p;
      }
    } else if (*line != '#' && *line != '\r' && *line != '\0') {
      char* p = line;
      /* The word ends at a comma, at the carriage return of a CRLF file or at the end of the line. */
      size_t n = strcspn(p, ",\r");
      int type = -1;
      int i;
      /* The limit is tested before anything is stored, so too many records give -1 and not a write
         beyond the arrays. */
      if (count >= max_records) return -1;
      for (i = 0; i < 7; ++i)
        if (same_word(p, n, names[i])) type = i;
      if (type < 0) return -1;
      types[count] = type;
      p += n;
      for (i = 0; i < 12; ++i) {
        /* Missing fields stay 0: a line "Rapid,10,20" fills two slots and leaves ten at zero. An
           empty field between two commas also reads as 0, because strtod then stops right behind
           the first comma and the loop finds the second one. */
        data[12 * count + i] = 0.0;
        if (*p == ',') data[12 * count + i] = strtod(p + 1, &p);
      }
      ++count;
    }
    line = next;
  }
  return count;
}

static void router_sample_case(const char* root) {
  long post_size = 0, csv_size = 0, nc_size = 0;
  char* post = read_file(root, "examples/gcode/router.post", &post_size);
  char* csv = read_file(root, "examples/gcode/router.csv", &csv_size);
  char* nc = read_file(root, "examples/gcode/router.nc", &nc_size);
  /* These arrays are static to keep them off the stack, where buf alone would take 64 KB. The 256
     here must agree with the limit given to read_toolpath. */
  static int32_t types[256];
  static double data[256 * 12];
  static char buf[1 << 16];
  char msg[1024];
  double settings[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int32_t len = -1, lines = -1, msg_len = -1;
  int32_t count;

  check(post != NULL && csv != NULL && nc != NULL, "read examples/gcode");
  if (post != NULL && csv != NULL && nc != NULL) {
    count = read_toolpath(csv, types, data, 256, settings);
    check(count > 0, "read examples/gcode/router.csv");
    if (count > 0) {
      /* Length and text are both compared. The text check stops at a NUL, while the length covers
         the whole reference file. */
      check_int(p_mt_cam_gcode_legacy(post, types, data, count, settings, 8, buf,
                                      (int32_t)sizeof buf, &len, &lines, msg,
                                      (int32_t)sizeof msg, &msg_len),
                nc_size, "mt_cam_gcode_legacy router sample length");
      check_text(buf, nc, "mt_cam_gcode_legacy router sample gives router.nc");
      check_int(msg_len, 0, "mt_cam_gcode_legacy router sample has no messages");
    }
  }
  /* free accepts NULL, so this also handles files that could not be read. */
  free(post);
  free(csv);
  free(nc);
}

/* The job the Vectric golden programs were written for: spindle speed
 * 18000, tool 1, safe Z 5. */
static void vectric_sample_cases(const char* root) {
  /* Kind 0 at position 10 is the tool change, and the moves after it start again from a rapid. The
     seventeen entries must stay in step with the rows of moves. */
  static const int32_t kinds[17] = {1, 1, 2, 2, 3, 3, 3, 2, 2, 1, 0, 1, 2, 2, 3, 2, 1};
  /* The arcs cover both directions. The fifth row runs from (42.345, 6.789) with centre offset (0,
     10) counter-clockwise to (52.345, 16.789); the row after it has offset (10, 0) and its flag
     set to 1, so it turns clockwise. */
  static const double moves[17 * 8] = {
      0,      0,      5,    0,    0,   0,    0, 0,
      12.345, 6.789,  5,    0,    0,   0,    0, 0,
      12.345, 6.789,  -1.5, 300,  0,   0,    0, 0,
      42.345, 6.789,  -1.5, 1200, 0,   0,    0, 0,
      52.345, 16.789, -1.5, 0,    10,  1200, 0, 0,
      62.345, 26.789, -1.5, 10,   0,   1200, 1, 0,
      72.345, 16.789, -1.5, 0,    -10, 1200, 1, 0,
      72.345, 6.789,  -1.5, 1200, 0,   0,    0, 0,
      62.345, 6.789,  -1.5, 1200, 0,   0,    0, 0,
      62.345, 6.789,  5,    0,    0,   0,    0, 0,
      16000,  2,      0,    0,    0,   0,    0, 0,
      0,      0,      5,    0,    0,   0,    0, 0,
      0,      0,      -2,   300,  0,   0,    0, 0,
      10,     0,      -2,   900,  0,   0,    0, 0,
      20,     0,      -2,   5,    0,   900,  1, 0,
      20,     10,     -2,   900,  0,   0,    0, 0,
      20,     10,     5,    0,    0,   0,    0, 0,
  };
  /* Each pair names a post and the program expected from it. The names also label the checks, so a
     failure shows which file is concerned. */
  static const char* const files[2][2] = {
      {"tests/vectric/data/ouplan__Ouplan_NC_ARCS.pp", "tests/vectric/data/ouplan__Ouplan_NC_ARCS.nc"},
      {"tests/vectric/data/c250__Holz-Her_C250_OSAI_ATC_mm_v1.pp",
       "tests/vectric/data/c250__Holz-Her_C250_OSAI_ATC_mm_v1.xpi"},
  };
  static char buf[1 << 16];
  int k;
  for (k = 0; k < 2; ++k) {
    long pp_size = 0, golden_size = 0;
    char* pp = read_file(root, files[k][0], &pp_size);
    char* golden = read_file(root, files[k][1], &golden_size);
    int32_t len = -1, lines = -1;
    check(pp != NULL && golden != NULL, files[k][0]);
    if (pp != NULL && golden != NULL) {
      check_int(p_mt_gcode_vectric(pp, kinds, moves, 17, 18000.0, 1.0, 5.0, buf,
                                   (int32_t)sizeof buf, &len, &lines),
                golden_size, files[k][1]);
      check_text(buf, golden, files[k][1]);
    }
    free(pp);
    free(golden);
  }
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "moltracore.dll";
  const char* root = argc > 2 ? argv[2] : NULL;
  HMODULE lib = LoadLibraryA(path);
  if (lib == NULL) {
    printf("FAIL: LoadLibrary(\"%s\") failed with error %lu\n", path,
           (unsigned long)GetLastError());
    printf("dll_caller: 0 passed, 1 failed\n");
    return 1;
  }
  /* The cases call through the pointers unconditionally, so they are skipped when one is missing.
     The failed lookups have then already been counted, which makes the exit code 1. */
  if (resolve_all(lib)) {
    frame_cases();
    findspot_cases();
    eval_cases();
    summary_cases();
    runner_cases();
    gcode_cases();
    /* Without a repository root the sample programs are left out and do not count as failures. */
    if (root != NULL) router_sample_case(root);
    vectric_cases();
    if (root != NULL) vectric_sample_cases(root);
    nest_cases();
    nest_thread_cases();
    selftest_cases();
  }
  /* The pointers become invalid here, so no case may run after this call. */
  FreeLibrary(lib);
  printf("dll_caller: %d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
