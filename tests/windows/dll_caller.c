/*
 * dll_caller.c - calls moltracore.dll the way the plug-in does: loads it with
 * LoadLibrary, resolves every export by name with GetProcAddress and calls
 * it through the Windows x64 calling convention, with cases whose results
 * are known.
 *
 * Usage: dll_caller.exe [path\to\moltracore.dll]
 * Prints one line per failed check and a closing count; exits 0 only when
 * every check passed.
 *
 * The function pointer types are taken from the public header itself
 * (__typeof__ is not evaluated, so nothing is linked), which keeps them equal
 * to the declarations the plug-in compiles against.
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "moltracore.h"

static int passed;
static int failed;

static void check(int ok, const char* what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    printf("FAIL: %s\n", what);
  }
}

static void check_text(const char* got, const char* want, const char* what) {
  if (strcmp(got, want) == 0) {
    ++passed;
  } else {
    ++failed;
    printf("FAIL: %s: got \"%s\", want \"%s\"\n", what, got, want);
  }
}

static void check_int(long long got, long long want, const char* what) {
  if (got == want) {
    ++passed;
  } else {
    ++failed;
    printf("FAIL: %s: got %lld, want %lld\n", what, got, want);
  }
}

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
  X(mt_cam_fmtint) X(mt_cam_gcode_legacy) X(mt_gcode_vectric) X(mt_nest_create)            \
  X(mt_nest_destroy) X(mt_nest_nfp) X(mt_nest_pack) X(mt_nest_compact) X(mt_findspot)      \
  X(mt_nest_selftest)

#define DECLARE_POINTER(name) static __typeof__(&name) p_##name;
MT_EXPORTS(DECLARE_POINTER)

static int resolve_all(HMODULE lib) {
  int ok = 1;
#define RESOLVE(name)                                                                     \
  p_##name = (__typeof__(&name))(void (*)(void))GetProcAddress(lib, #name);               \
  if (p_##name == NULL) {                                                                  \
    printf("FAIL: GetProcAddress(\"%s\") found nothing\n", #name);                        \
    ok = 0;                                                                                \
  }                                                                                        \
  check(p_##name != NULL, "resolve " #name);
  MT_EXPORTS(RESOLVE)
#undef RESOLVE
  return ok;
}

/* ------------------------------------------------------------------ frame */

static void frame_cases(void) {
  char buf[64];
  double sum = -1.0;
  const double values[] = {1e16, 1.0, -1e16};
  const double reordered[] = {-1e16, 1e16, 1.0};

  check_int(p_mt_probe(), 3, "mt_probe");
  check_int(p_mt_cam_probe(), 4, "mt_cam_probe");
  check_int(p_mt_nest_probe(), 4, "mt_nest_probe");

  check_int(p_mt_sum(values, 3, &sum), 3, "mt_sum count");
  check_double(sum, 0.0, "mt_sum strictly left to right");
  check_int(p_mt_sum(reordered, 3, &sum), 3, "mt_sum count, reordered");
  check_double(sum, 1.0, "mt_sum reordered");
  check_int(p_mt_sum(NULL, 0, &sum), MT_EBADARGS, "mt_sum NULL values");

  memset(buf, 'x', sizeof buf);
  check_int(p_mt_gcode_fmt(2.675, 1, 2, buf, (int32_t)sizeof buf), 4, "mt_gcode_fmt 2.675 length");
  check_text(buf, "2.68", "mt_gcode_fmt 2.675 at 2 decimals");
  check(buf[5] == 'x', "mt_gcode_fmt leaves the byte after the NUL");
  check_int(p_mt_gcode_fmt(-0.0005, 1, 3, buf, (int32_t)sizeof buf), 6, "mt_gcode_fmt -0.0005");
  check_text(buf, "-0.001", "mt_gcode_fmt -0.0005 at 3 decimals");
  check_int(p_mt_gcode_fmt(12.3, 3, 2, buf, (int32_t)sizeof buf), 6, "mt_gcode_fmt 12.3");
  check_text(buf, "012.30", "mt_gcode_fmt leading zeros");
  check_int(p_mt_gcode_fmt(1.5, 1, 3, buf, 5), MT_EBUFS, "mt_gcode_fmt cap = length");
  check_int(p_mt_gcode_fmt(1.5, 1, 16, buf, (int32_t)sizeof buf), MT_EBADARGS,
            "mt_gcode_fmt 16 decimals");
}

/* -------------------------------------------------------------- find spot */

static void findspot_cases(void) {
  const double box[8] = {0, 0, 0, 20, 20, 20, 100, 0};
  const double weak_box[8] = {0, 0, 0, 20, 20, 20, 10, 8};
  const double on_box[2] = {0, 0};
  const double half_off[2] = {15, 0};
  const double floor_points[4] = {50, 50, 0, 0};
  const double item[3] = {10, 10, 10};
  const double three[9] = {10, 10, 10, 10, 10, 50, 10, 10, 20};
  const double centring[8] = {0, 0, 0, 20, 0, 45, 0, 60};
  double out[4] = {-7, -7, -7, -7};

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
    const double base[8] = {0, 0, 0, 100, 100, 40, 100, 0};
    check_int(p_mt_findspot(base, 1, on_box, 1, three, 3, 1, 1.0, 100, 100, 100, 1.0, 0, out), 1,
              "mt_findspot only_item 1");
    check_double(out[0], 1, "mt_findspot only_item 1 chosen");
    check_double(out[3], 40, "mt_findspot only_item 1 height");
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

/* ------------------------------------------- exports still being written */

/* Exports whose implementation has not landed yet are only resolved and
 * called once with arguments they must refuse; any result code will do. */
static int is_code(int32_t r) { return r <= 0 && r >= MT_EINTERNAL; }

static void pending_cases(void) {
  int32_t len = 0;
  int32_t lines = 0;
  double probe[25];
  double value = 0.0;
  int64_t summary[5];
  int32_t placed = 0;
  int32_t sheets = 0;
  char buf[16];

  check(is_code(p_mt_cam_eval(NULL, NULL, NULL, 0, &value)), "mt_cam_eval returns a code");
  check(is_code(p_mt_cam_parse_probe(NULL, probe, 25, buf, (int32_t)sizeof buf, &len)),
        "mt_cam_parse_probe returns a code");
  check(is_code(p_mt_cam_runsection(NULL, NULL, 0, NULL, NULL, 0, NULL, NULL, 0, buf,
                                    (int32_t)sizeof buf, &len, &lines)),
        "mt_cam_runsection returns a code");
  check(p_mt_cam_fmtcoord(1.0, 3, 0, '.', NULL, 0) == MT_EBUFS ||
            p_mt_cam_fmtcoord(1.0, 3, 0, '.', NULL, 0) == MT_EINTERNAL,
        "mt_cam_fmtcoord returns a code");
  check(is_code(p_mt_cam_fmtfeed(100.0, 0, 0.0, 0.0, '.', NULL, 0)),
        "mt_cam_fmtfeed returns a code");
  check(is_code(p_mt_cam_fmtint(3.0, NULL, 0)), "mt_cam_fmtint returns a code");
  check(is_code(p_mt_cam_gcode_legacy(NULL, NULL, NULL, 0, NULL, 0, buf, (int32_t)sizeof buf,
                                      &len, &lines, NULL, 0, &len)),
        "mt_cam_gcode_legacy returns a code");
  check(is_code(p_mt_gcode_vectric(NULL, NULL, NULL, 0, 18000.0, 1.0, 5.0, buf,
                                   (int32_t)sizeof buf, &len, &lines)),
        "mt_gcode_vectric returns a code");
  check(p_mt_nest_create(NULL, NULL, NULL, NULL, NULL, -1, 1000, 1000) == NULL,
        "mt_nest_create refuses a negative count");
  p_mt_nest_destroy(NULL);
  check(is_code(p_mt_nest_nfp(NULL, 0, 0, NULL, 0, NULL, 0, &len)), "mt_nest_nfp returns a code");
  check(is_code(p_mt_nest_pack(NULL, NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, NULL, &placed,
                               &sheets)),
        "mt_nest_pack returns a code");
  check(is_code(p_mt_nest_compact(NULL, NULL, NULL, NULL, NULL, 0, 1, NULL, NULL)),
        "mt_nest_compact returns a code");
  check(is_code(p_mt_nest_selftest(0, NULL)), "mt_nest_selftest returns a code");
  check(is_code(p_mt_nest_selftest(0, summary)) || p_mt_nest_selftest(0, summary) == 0,
        "mt_nest_selftest returns a code for case 0");
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "moltracore.dll";
  HMODULE lib = LoadLibraryA(path);
  if (lib == NULL) {
    printf("FAIL: LoadLibrary(\"%s\") failed with error %lu\n", path,
           (unsigned long)GetLastError());
    printf("dll_caller: 0 passed, 1 failed\n");
    return 1;
  }
  if (resolve_all(lib)) {
    frame_cases();
    findspot_cases();
    pending_cases();
  }
  FreeLibrary(lib);
  printf("dll_caller: %d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
