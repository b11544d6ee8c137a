/* Compiled as C99 with -Wall -Wextra -Wpedantic -Werror: the public header
 * must stay valid C, and every declared export must link. */
#include <moltracore.h>
#include <stdio.h>
#include <string.h>

typedef void (*generic_fn)(void);

int main(void) {
  /* Taking each address makes the link fail if a declared export is missing. */
  const generic_fn exports[] = {
      (generic_fn)mt_probe,           (generic_fn)mt_cam_probe,
      (generic_fn)mt_nest_probe,      (generic_fn)mt_sum,
      (generic_fn)mt_gcode_fmt,       (generic_fn)mt_cam_eval,
      (generic_fn)mt_cam_parse_probe, (generic_fn)mt_cam_runsection,
      (generic_fn)mt_cam_fmtcoord,    (generic_fn)mt_cam_fmtfeed,
      (generic_fn)mt_cam_fmtint,      (generic_fn)mt_cam_gcode_legacy,
      (generic_fn)mt_gcode_vectric,   (generic_fn)mt_nest_create,
      (generic_fn)mt_nest_destroy,    (generic_fn)mt_nest_nfp,
      (generic_fn)mt_nest_pack,       (generic_fn)mt_nest_compact,
      (generic_fn)mt_findspot,        (generic_fn)mt_nest_selftest,
      (generic_fn)mt_nest_offset,     (generic_fn)mt_nest_create_spaced,
      (generic_fn)mt_version,
  };
  char buf[32];
  double values[3] = {1e16, 1.0, -1e16};
  double sum = -1.0;
  size_t i;
  int failures = 0;

  for (i = 0; i < sizeof exports / sizeof exports[0]; ++i) {
    if (exports[i] == NULL) ++failures;
  }
  if (mt_version() != MT_VERSION_NUMBER) ++failures;
  if (mt_probe() != 3 || mt_cam_probe() != 4 || mt_nest_probe() != 4) ++failures;
  if (mt_sum(values, 3, &sum) != 3 || sum != 0.0) ++failures;
  if (mt_gcode_fmt(-0.0005, 1, 3, buf, (int32_t)sizeof buf) != 6 || strcmp(buf, "-0.001") != 0)
    ++failures;
  if (mt_gcode_fmt(1.0, 1, 3, NULL, 8) != MT_EBADARGS) ++failures;
  /* The record widths a caller sizes its arrays by. */
  if (MT_LEGACY_RECORD_DOUBLES != 12 || MT_LEGACY_SETTING_COUNT != 8 ||
      MT_VECTRIC_RECORD_DOUBLES != 8)
    ++failures;
  mt_nest_destroy(NULL);
  if (failures != 0) {
    fprintf(stderr, "%d checks failed\n", failures);
    return 1;
  }
  return 0;
}
