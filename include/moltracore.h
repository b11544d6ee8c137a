/*
 * moltracore.h - the whole public interface of MoltraCore.
 *
 * MoltraCore nests flat part outlines on sheets, finds where one more box
 * rests in a container, and turns toolpaths into NC programs with two post
 * processor languages. Every export is a plain C function named mt_...;
 * nothing else leaves the library.
 *
 * Conventions shared by all exports
 * ---------------------------------
 * - Numbers are doubles; counts, capacities, indexes, codes and results are
 *   int32_t. Texts are NUL-terminated byte strings, read up to the first NUL.
 *   Case-insensitive comparisons fold only the ASCII letters a-z; numbers are
 *   read and written with a point as decimal mark whatever the locale.
 * - Input arrays are read only and may be NULL when their count is 0.
 * - The library never keeps a pointer to caller memory after a call returns;
 *   apart from the nest context, nothing it builds outlives a call. It keeps
 *   no global state, starts no threads, reads no files and logs nothing.
 * - Arguments are checked before any work: a violation returns MT_EBADARGS
 *   and writes no out-parameter.
 *
 * Output-buffer protocol (MT_EBUFS)
 * ---------------------------------
 * An export that returns a text builds it completely first. Each of its
 * out-lengths receives the text length in bytes (without the NUL), whether or
 * not the text fits. The text fits when buf is not NULL and cap >= length + 1;
 * then exactly length + 1 bytes (the text and one NUL) are copied and bytes
 * of the buffer past them are left untouched. Otherwise MT_EBUFS is returned
 * and the buffer is not touched. The same arguments always give the same
 * text, so a caller may retry with cap = length + 1. Exports that vary this
 * protocol say so below.
 */
#ifndef MOLTRACORE_H
#define MOLTRACORE_H

#include <stdint.h>

#if defined(_WIN32) || defined(__CYGWIN__)
#  if defined(MT_BUILDING_LIBRARY)
#    define MT_API __declspec(dllexport)
#  elif defined(MT_STATIC)
#    define MT_API
#  else
#    define MT_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define MT_API __attribute__((visibility("default")))
#else
#  define MT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. The values are fixed and never renumbered. */
#define MT_OK 0            /* success; most exports return a length or count >= 0 */
#define MT_EBADARGS (-1)   /* bad arguments: NULL pointer, negative count, index out of range */
#define MT_EBUFS (-2)      /* result text does not fit (lengths are still written) */
#define MT_EKIND (-3)      /* mt_gcode_vectric: a move record of an unknown kind */
#define MT_EINTERNAL (-4)  /* internal failure (out of memory, coordinates beyond the
                              polygon library's range); nothing is written */

/* ---------------------------------------------------------------- frame */

/* Returns 3. No other effect. */
MT_API int32_t mt_probe(void);

/* Returns 4. mt_nest_probe is the same function under a second name. */
MT_API int32_t mt_cam_probe(void);

/* Returns 4. Same function as mt_cam_probe. */
MT_API int32_t mt_nest_probe(void);

/* Sums values[0..count-1] strictly left to right, starting from +0.0, and
 * stores the sum in *out.
 * Returns count; MT_EBADARGS if values or out is NULL or count < 0 (even when
 * count is 0, values must not be NULL). */
MT_API int32_t mt_sum(const double* values, int32_t count, double* out);

/* Formats value for NC text: exactly `decimals` fraction digits, rounding half
 * away from zero on the shortest decimal text of the value, the integer part
 * padded with zeros to min_int_digits (0 acts as 1), no sign on a result that
 * is zero, always a point as decimal mark.
 * Returns the text length; MT_EBADARGS if buf is NULL, cap < 1, decimals is
 * outside 0..15 or min_int_digits < 0; MT_EBUFS if cap < length + 1. There is
 * no out-length. */
MT_API int32_t mt_gcode_fmt(double value, int32_t min_int_digits, int32_t decimals,
                            char* buf, int32_t cap);

/* --------------------------------------------------------- post language */

/* Evaluates an arithmetic expression of the post language.
 *
 * expr:   the expression, NUL-terminated. Numbers are written with a point
 *         (no exponents); names are a letter or '_' followed by letters,
 *         digits and '_'. Operators, lowest precedence first: one comparison
 *         (= and <> with a tolerance of 1e-9, < > <= >= exact; 1.0 for true,
 *         0.0 for false, false whenever an operand is NaN), + -, * /, unary
 *         + -, and parentheses. INF, INFINITY and NAN (any case) are numbers.
 * names:  variable names separated by line feeds, or NULL. Names are matched
 *         without regard to ASCII case and are not trimmed: a name that holds
 *         a carriage return or a blank never matches.
 * values: values[i] belongs to the i-th name, or NULL.
 * count:  number of names and values offered; names past count, or past the
 *         last line of names, are ignored. With count < 1 or names or values
 *         NULL no variable is bound.
 * out:    receives the value.
 *
 * The evaluator is forgiving: bytes that form no token are skipped, a
 * missing operand or an unbound name counts as 0, division by a value whose
 * magnitude is below 1e-12 gives 0, a missing ')' is accepted and whatever
 * follows a complete expression is ignored.
 * Returns 0 with *out written; MT_EBADARGS if expr or out is NULL (nothing
 * written). */
MT_API int32_t mt_cam_eval(const char* expr, const char* names, const double* values,
                           int32_t count, double* out);

/* Parses a post definition and reports what it holds.
 *
 * post_text:   the post definition, NUL-terminated. Any text is accepted:
 *              unknown content is ignored and every setting has a default.
 * probe:       receives 25 values in probe[0..24] (flags as 1.0 or 0.0):
 *               0 number of sections      13 first line number (715)
 *               1 coordinate decimals (722) 14 line number step (716)
 *               2 section 721 integer     15 flag of section 530
 *               3 feed decimals (752)     16 number of section 532
 *               4 spindle decimals (742)  17 flag of section 525
 *               5 decimal mark, 46 or 44  18 sections 50 and 60 both set
 *               6 plus sign (510)         19 motion words (500)
 *               7 feed maximum (753)      20 absolute words (502)
 *               8 spindle maximum (743)   21 incremental words (504)
 *               9 feed step (755)         22 string variables (1000)
 *              10 spindle step (745)      23 number variables (1000)
 *              11 line numbering (710)    24 drill cycles
 *              12 line number digits (711)
 *              Elements past probe[24] are not touched.
 * probe_count: number of doubles probe can hold; at least 25.
 * buf, cap:    buffer for the summary text, or NULL.
 * out_len:     receives the summary length (without the NUL).
 *
 * The summary is seven lines joined by line feeds (none after the last):
 * "SEC=" section numbers ascending, "MOTION=", "ABS=", "INCR=" the word sets
 * in byte order (items joined by ","), "SVAR=" NAME=value and "NVAR="
 * NAME=value with 6 decimals, sorted by upper-cased name (items joined by
 * ";"), "DRILL=" section:next:code:retract (retract 1, 0 or -; joined by
 * ";"). An empty post gives "SEC=\nMOTION=\nABS=\nINCR=\nSVAR=\nNVAR=\nDRILL="
 * (42 bytes).
 *
 * Returns 25 (the number of probe values) when the summary was copied;
 * MT_EBUFS if it does not fit, with probe[0..24] and *out_len written all the
 * same; MT_EBADARGS if post_text, probe or out_len is NULL or
 * probe_count < 25 (nothing written). */
MT_API int32_t mt_cam_parse_probe(const char* post_text, double* probe, int32_t probe_count,
                                  char* buf, int32_t cap, int32_t* out_len);

/* ------------------------------------------------------ post execution */

/* Runs sections of a post definition with caller-given variables and returns
 * the produced lines, each followed by a line feed.
 * sections/section_count: section numbers to run in order.
 * num_names: names separated by line feeds (may be NULL), num_values: one per
 * name, num_count: used only when > 0 and num_values is given.
 * text_names/text_values: line-feed separated, text_count used when > 0.
 * *out_len and *out_lines are always written after the checks.
 * Returns the length; MT_EBADARGS if post_text, out_len or out_lines is NULL,
 * section_count < 0, or section_count > 0 with sections NULL; MT_EBUFS. */
MT_API int32_t mt_cam_runsection(const char* post_text, const int32_t* sections,
                                 int32_t section_count, const char* num_names,
                                 const double* num_values, int32_t num_count,
                                 const char* text_names, const char* text_values,
                                 int32_t text_count, char* buf, int32_t cap,
                                 int32_t* out_len, int32_t* out_lines);

/* Formats a coordinate word value as a section of the post language does.
 * plus_sign: a '+' before non-negative values when not 0; separator: the
 * decimal mark. Checks nothing up front. Returns the length; MT_EBUFS if buf
 * is NULL or too small (never MT_EBADARGS). */
MT_API int32_t mt_cam_fmtcoord(double value, int32_t decimals, int32_t plus_sign,
                               char separator, char* buf, int32_t cap);

/* Formats a feed or spindle value with a rounding step and an upper limit.
 * Returns the length; MT_EBUFS if buf is NULL or too small. */
MT_API int32_t mt_cam_fmtfeed(double value, int32_t decimals, double step, double maximum,
                              char separator, char* buf, int32_t cap);

/* Formats an integer word value. Returns the length; MT_EBUFS if buf is NULL
 * or too small. */
MT_API int32_t mt_cam_fmtint(double value, char* buf, int32_t cap);

/* Generates an NC program from a toolpath with a post definition of the
 * library's own language.
 * types: record types, data: 12 doubles per record, count records.
 * settings: at least 8 job settings. The program (lines ended by a line feed)
 * goes to buf, the messages (joined by line feeds) to msg_buf, which may be
 * NULL. *out_len, *out_lines and *msg_len are always written after the checks.
 * Both texts are copied only when the program fits and, if msg_buf is given,
 * the messages fit too.
 * Returns the program length; MT_EBADARGS if post_text or settings is NULL,
 * settings_count < 8, any length output is NULL, count < 0, or count > 0 with
 * types or data NULL; MT_EBUFS otherwise when something does not fit. */
MT_API int32_t mt_cam_gcode_legacy(const char* post_text, const int32_t* types,
                                   const double* data, int32_t count, const double* settings,
                                   int32_t settings_count, char* buf, int32_t cap,
                                   int32_t* out_len, int32_t* out_lines, char* msg_buf,
                                   int32_t msg_cap, int32_t* msg_len);

/* ---------------------------------------------------------------- Vectric */

/* Generates G-code with a Vectric-format post definition.
 * kinds: one move kind per move, moves: 8 doubles per move, count moves.
 * *out_len and *out_lines are written only when every kind is known.
 * Returns the length; MT_EBADARGS if pp_text, out_len or out_lines is NULL,
 * count < 0, or count > 0 with kinds or moves NULL; MT_EBUFS; MT_EKIND for a
 * move of an unknown kind (nothing written). */
MT_API int32_t mt_gcode_vectric(const char* pp_text, const int32_t* kinds, const double* moves,
                                int32_t count, double spindle_speed, double tool_number,
                                double safe_z, char* buf, int32_t cap, int32_t* out_len,
                                int32_t* out_lines);

/* ---------------------------------------------------------------- nesting */

/* Opaque nest context: parts, sheet size and a cache of no-fit polygons. */
typedef struct mt_nest mt_nest;

/* Creates a nest context. points: x, y pairs of int64 (all outlines one after
 * another); offsets/counts: first vertex and vertex count of each part (a
 * negative count is taken as 0); widths/heights: part sizes; n parts.
 * The context copies what it needs. Returns NULL if n < 0, or n > 0 with any
 * of the five arrays NULL, or on internal failure. */
MT_API mt_nest* mt_nest_create(const int64_t* points, const int32_t* offsets,
                               const int32_t* counts, const int64_t* widths,
                               const int64_t* heights, int32_t n, int64_t sheet_width,
                               int64_t sheet_height);

/* Frees a nest context. NULL is ignored. Must not overlap another call on it. */
MT_API void mt_nest_destroy(mt_nest* nest);

/* No-fit polygon of part b moving around part a (count protocol, never
 * MT_EBUFS): *out_path_count is always written; vertices (x, y pairs) and
 * per-path vertex counts are copied only when both arrays are given and large
 * enough and there is at least one path.
 * Returns the total vertex count; MT_EBADARGS if nest or out_path_count is
 * NULL or a, b is not a valid part index; MT_EINTERNAL on internal failure. */
MT_API int32_t mt_nest_nfp(mt_nest* nest, int32_t a, int32_t b, int64_t* out_xy,
                           int32_t xy_capacity, int32_t* out_counts, int32_t count_capacity,
                           int32_t* out_path_count);

/* Packs n pieces onto sheets. Piece i may use the parts
 * candidates[starts[i] .. starts[i] + counts[i] - 1]. Writes per piece the
 * chosen part (or -1), its sheet and position.
 * Returns the number of placed pieces (also in *out_placed; *out_sheets gets
 * the number of sheets); MT_EBADARGS if nest or an output is NULL, n < 0, or
 * n > 0 with candidates, starts or counts NULL, or a candidate part index out
 * of range; MT_EINTERNAL on internal failure. */
MT_API int32_t mt_nest_pack(mt_nest* nest, const int32_t* candidates, const int32_t* starts,
                            const int32_t* counts, int32_t n, int32_t mode, int32_t* out_part,
                            int32_t* out_sheet, int64_t* out_x, int64_t* out_y,
                            int32_t* out_placed, int32_t* out_sheets);

/* Moves placed parts lower and further left, at most `passes` passes (0 or
 * less means 1). parts[i] < 0 marks an unplaced item.
 * Returns n; MT_EBADARGS if an array or nest is NULL, n < 0, or a part index
 * is not below the part count; MT_EINTERNAL on internal failure. */
MT_API int32_t mt_nest_compact(mt_nest* nest, const int32_t* parts, const int32_t* sheets,
                               const int64_t* xs, const int64_t* ys, int32_t n, int32_t passes,
                               int64_t* out_x, int64_t* out_y);

/* Finds where one more item rests among boxes in a container.
 *
 * The container spans (0, 0, 0) to (container_x, container_y, container_z);
 * gravity acts along -z. All lengths are in one unit of the caller's; two
 * tolerances are in that unit: eps = 1e-6 (extents overlap only when they
 * share more than eps; a size fits when it exceeds its limit by at most eps)
 * and a contact distance of 5.0 (a box top is level with the item's bottom,
 * and two faces touch, when they are at most 5.0 apart).
 *
 * boxes/box_count: the boxes already inside, 8 doubles each: x, y, z (the
 *   corner with the smallest coordinates), size_x, size_y, size_z,
 *   load_limit (most weight it may carry), load (weight it carries now).
 * candidates/candidate_count: candidate floor points, x, y pairs.
 * items/item_count: size alternatives of the item, w, d, h each.
 * only_item: when >= 0 only that alternative is tried (none if it is not
 *   below item_count).
 * weight: the item's weight, compared with load_limit - load of the boxes
 *   it rests on.
 * min_support: fraction of the item's bottom face that must rest on level
 *   box tops when it is not on the floor.
 * mode: scoring, lower wins:
 *   2       0.6 z/container_z + x/container_x + 0.15 y/container_y
 *           - 0.8 contact ratio (the share of the item's surface touching
 *           the walls x = 0, y = 0, y = container_y, the floor, the ceiling
 *           or boxes; a quotient counts 0 when its container size is <= 0);
 *   1       smallest x, then centred across y, then lowest;
 *   other   smallest x, then lowest, then smallest y.
 * out: 4 doubles: [alternative index, x, y, z] of the chosen spot.
 *
 * Every alternative (in order) is tried at every candidate point (in order):
 * the item rests on the highest box under its footprint (or the floor) and
 * is rejected when it sticks out of the container, overlaps a box, lacks
 * support or would overload a box it rests on. On equal scores the earlier
 * find is kept. Negative counts are read as empty arrays.
 * Returns 1 when a spot was found (out written), 0 when none or item_count
 * <= 0 (out untouched); MT_EBADARGS if out is NULL, or box_count,
 * candidate_count or item_count is positive with its array NULL;
 * MT_EINTERNAL on internal failure (out untouched). */
MT_API int32_t mt_findspot(const double* boxes, int32_t box_count, const double* candidates,
                           int32_t candidate_count, const double* items, int32_t item_count,
                           int32_t only_item, double weight, double container_x,
                           double container_y, double container_z, double min_support,
                           int32_t mode, double* out);

/* Runs fixed geometric self-test case `which` (0, 1 or 2) and writes its
 * 5-value summary to out.
 * Returns 0; MT_EBADARGS if out is NULL; MT_EBUFS if which is not 0, 1 or 2;
 * MT_EINTERNAL on internal failure. */
MT_API int32_t mt_nest_selftest(int32_t which, int64_t* out);

#ifdef __cplusplus
}
#endif

#endif /* MOLTRACORE_H */
