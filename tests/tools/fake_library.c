/* A stand-in for the library, loaded in front of it (LD_PRELOAD) so that the
 * tool's handling of library results can be tested whatever the real exports
 * do. MOLTRA_FAKE selects the behaviour:
 *   fail (or unset)  every export fails: -4, or no nest context
 *   pack             the nest context is made, packing fails
 *   bufs             text exports always answer "does not fit"
 *   ok               small fixed successes: one G-code line, every piece on
 *                    a sheet of its own at (0, 0)
 *   slow             as ok, but packing takes two seconds (a long run)
 */
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "moltracore.h"

/* Answers the library's C exports with fixed results picked by an environment variable, which is
   read afresh on each query. The single-text exports share two helpers that follow the buffer
   protocol: report the length first, then copy the text or refuse. The spaced, job and optimise
   variants drop their extra arguments and forward to the simpler export, so they follow its mode
   rules. Nest handles point at one static object, so nothing is allocated and destroying a handle
   has no work to do. */
static const char* fake_mode(void) {
  const char* m = getenv("MOLTRA_FAKE");
  return m != NULL ? m : "fail";
}

/* True for "ok" in slow mode too, so the exports need no slow case of their own; only packing asks
   for "slow" by name. An unknown mode matches nothing and so behaves like "fail". */
static int is_mode(const char* name) {
  if (strcmp(name, "ok") == 0 && strcmp(fake_mode(), "slow") == 0) return 1;
  return strcmp(fake_mode(), name) == 0;
}

/* The length excludes the NUL but the room check includes it: "SEC=" reports 4 and needs a
   capacity of 5. It is stored before the check, so a refused caller learns what size to bring. */
static int32_t deliver(const char* text, char* buf, int32_t cap, int32_t* out_len) {
  int32_t len = (int32_t)strlen(text);
  if (out_len != NULL) *out_len = len;
  if (buf == NULL || cap < len + 1) return MT_EBUFS;
  memcpy(buf, text, (size_t)len + 1);
  return len;
}

/* The capacity is not even passed in, so a caller that grows its buffer to 8 bytes and asks again
   gets the same refusal. A retry loop without a limit would never end here. */
static int32_t never_fits(int32_t* out_len) {
  if (out_len != NULL) *out_len = 7;
  return MT_EBUFS;
}

/* Only the address matters, as a handle that is not NULL. The member is there because standard C
   has no empty struct. */
static struct { int dummy; } fake_nest;

int32_t mt_cam_eval(const char* expr, const char* names, const double* values, int32_t count,
                    double* out) {
  (void)expr; (void)names; (void)values; (void)count;
  /* The result is written on success only; in the other modes *out keeps what the caller put
     there. */
  if (is_mode("ok")) {
    *out = 42;
    return 0;
  }
  return MT_EINTERNAL;
}

int32_t mt_cam_parse_probe(const char* post_text, double* probe, int32_t probe_count, char* buf,
                           int32_t cap, int32_t* out_len) {
  (void)post_text;
  if (is_mode("bufs")) return never_fits(out_len);
  if (is_mode("ok")) {
    /* Each value is its own index, so a shifted or swapped read shows up. The loop stops at
       probe_count, yet the return value below is 25 even for a shorter array. */
    for (int32_t i = 0; i < 25 && i < probe_count; ++i) probe[i] = i;
    int32_t rc = deliver("SEC=", buf, cap, out_len);
    /* A refusal from deliver is passed on, and by then the probe values are already filled in. */
    return rc < 0 ? rc : 25;
  }
  return MT_EINTERNAL;
}

int32_t mt_cam_gcode_legacy(const char* post_text, const int32_t* types, const double* data,
                            int32_t count, const double* settings, int32_t settings_count,
                            char* buf, int32_t cap, int32_t* out_len, int32_t* out_lines,
                            char* msg_buf, int32_t msg_cap, int32_t* msg_len) {
  (void)post_text; (void)types; (void)data; (void)count; (void)settings; (void)settings_count;
  if (is_mode("bufs")) {
    *out_lines = 1;
    *msg_len = 0;
    return never_fits(out_len);
  }
  if (is_mode("ok") || is_mode("english")) {
    const char* program = "G0 Z5\n";
    /* "english": texts the tool knows, filled in, and one it does not. */
    const char* messages = is_mode("ok") ? "first message\nsecond message"
                                         : "Post dung [FEED] chua ho tro.\nGOTO nhan 7 khong ton "
                                           "tai.\nsomething new";
    *out_len = (int32_t)strlen(program);
    *out_lines = 1;
    *msg_len = (int32_t)strlen(messages);
    if (buf == NULL || cap < *out_len + 1 || (msg_buf != NULL && msg_cap < *msg_len + 1))
      return MT_EBUFS;
    memcpy(buf, program, strlen(program) + 1);
    if (msg_buf != NULL) memcpy(msg_buf, messages, strlen(messages) + 1);
    return *out_len;
  }
  if (is_mode("refuse")) {
    /* A refusal whose messages say why: no program; the messages are
       copied whenever their buffer holds them. */
    const char* messages =
        "Post khong phat duoc lenh nhac dao o $25 - da tu chen G0 Z<an toan> de giu an toan. "
        "Kiem tra lai post.\nPost khong viet duoc chuyen dong cua ban ghi 1 o $20 - khong tao "
        "chuong trinh.";
    *out_len = 0;
    *out_lines = 0;
    *msg_len = (int32_t)strlen(messages);
    if (msg_buf != NULL && msg_cap >= *msg_len + 1) memcpy(msg_buf, messages, strlen(messages) + 1);
    return -8;
  }
  return MT_EINTERNAL;
}

int32_t mt_gcode_vectric(const char* pp_text, const int32_t* kinds, const double* moves,
                         int32_t count, double spindle_speed, double tool_number, double safe_z,
                         char* buf, int32_t cap, int32_t* out_len, int32_t* out_lines) {
  (void)pp_text; (void)kinds; (void)moves; (void)count; (void)spindle_speed; (void)tool_number;
  (void)safe_z;
  if (is_mode("bufs")) return never_fits(out_len);
  /* The line count is set before the text is delivered, so it is valid after a refusal for lack of
     room as well. */
  if (is_mode("ok")) {
    *out_lines = 1;
    return deliver("G0 X1\n", buf, cap, out_len);
  }
  return MT_EINTERNAL;
}

int32_t mt_gcode_vectric_job(const char* pp_text, const char* base_text, const char* job_info,
                             const int32_t* kinds, const double* moves, int32_t count,
                             double spindle_speed, double tool_number, double safe_z, char* buf,
                             int32_t cap, int32_t* out_len, int32_t* out_lines) {
  (void)base_text; (void)job_info;
  return mt_gcode_vectric(pp_text, kinds, moves, count, spindle_speed, tool_number, safe_z, buf,
                          cap, out_len, out_lines);
}

mt_nest* mt_nest_create(const int64_t* points, const int32_t* offsets, const int32_t* counts,
                        const int64_t* widths, const int64_t* heights, int32_t n,
                        int64_t sheet_width, int64_t sheet_height) {
  (void)points; (void)offsets; (void)counts; (void)widths; (void)heights; (void)n;
  (void)sheet_width; (void)sheet_height;
  /* "pack" is accepted here and refused in mt_nest_pack, so that a caller gets past creation and
     meets the failure one step later. */
  if (is_mode("ok") || is_mode("pack")) return (mt_nest*)(void*)&fake_nest;
  return NULL;
}

mt_nest* mt_nest_create_spaced(const int64_t* points, const int32_t* offsets,
                               const int32_t* counts, const int64_t* widths,
                               const int64_t* heights, int32_t n, int64_t sheet_width,
                               int64_t sheet_height, int64_t spacing, int64_t margin) {
  (void)spacing; (void)margin;
  return mt_nest_create(points, offsets, counts, widths, heights, n, sheet_width, sheet_height);
}

void mt_nest_destroy(mt_nest* nest) { (void)nest; }

/* Refuses in "pack" mode because is_mode("ok") is false there. On success the arrays need room for
   n entries; with n = 0 they are not touched and the result is 0. */
int32_t mt_nest_pack(mt_nest* nest, const int32_t* candidates, const int32_t* starts,
                     const int32_t* counts, int32_t n, int32_t mode, int32_t* out_part,
                     int32_t* out_sheet, int64_t* out_x, int64_t* out_y, int32_t* out_placed,
                     int32_t* out_sheets) {
  (void)nest; (void)counts; (void)mode;
  if (!is_mode("ok")) return MT_EINTERNAL;
  if (strcmp(fake_mode(), "slow") == 0) {
    struct timespec pause = {2, 0};
    /* When a signal interrupts the sleep, nanosleep stores the time left in pause, so the loop
       sleeps only the rest and the two seconds are kept. */
    while (nanosleep(&pause, &pause) != 0) {
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    /* Takes the first candidate of each piece: candidates {4, 7, 9} with starts {0, 2} place part
       4 on sheet 0 and part 9 on sheet 1. The counts are not looked at, so each piece needs at
       least one candidate. */
    out_part[i] = candidates[starts[i]];
    out_sheet[i] = i;
    out_x[i] = 0;
    out_y[i] = 0;
  }
  *out_placed = n;
  *out_sheets = n;
  return n;
}

int32_t mt_nest_optimise(mt_nest* nest, const int32_t* candidates, const int32_t* starts,
                         const int32_t* counts, int32_t n, double seconds, int64_t max_evaluations,
                         int64_t seed, int32_t threads, mt_nest_progress_fn progress, void* user,
                         int32_t* out_part, int32_t* out_sheet, int64_t* out_x, int64_t* out_y,
                         int32_t* out_placed, int32_t* out_sheets) {
  (void)seconds; (void)max_evaluations; (void)seed; (void)threads; (void)progress; (void)user;
  /* The progress callback is never called, and the slow pause applies here too because it sits in
     mt_nest_pack. */
  return mt_nest_pack(nest, candidates, starts, counts, n, 0, out_part, out_sheet, out_x, out_y,
                      out_placed, out_sheets);
}

int32_t mt_nest_compact(mt_nest* nest, const int32_t* parts, const int32_t* sheets,
                        const int64_t* xs, const int64_t* ys, int32_t n, int32_t passes,
                        int64_t* out_x, int64_t* out_y) {
  (void)nest; (void)parts; (void)sheets; (void)passes;
  /* Slow mode succeeds here without a pause; the positions come back as they were given. */
  if (!is_mode("ok")) return MT_EINTERNAL;
  for (int32_t i = 0; i < n; ++i) {
    out_x[i] = xs[i];
    out_y[i] = ys[i];
  }
  return n;
}

int32_t mt_findspot(const double* boxes, int32_t box_count, const double* candidates,
                    int32_t candidate_count, const double* items, int32_t item_count,
                    int32_t only_item, double weight, double container_x, double container_y,
                    double container_z, double min_support, int32_t mode, double* out) {
  (void)boxes; (void)box_count; (void)candidates; (void)candidate_count; (void)items;
  (void)item_count; (void)only_item; (void)weight; (void)container_x; (void)container_y;
  (void)container_z; (void)min_support; (void)mode; (void)out;
  /* Fails in every mode, "ok" included, and leaves *out untouched. */
  return MT_EINTERNAL;
}
