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
 * names: variable names separated by line feeds, or NULL; values: one double
 * per name, or NULL; count: number of names and values offered.
 * Stores the value in *out and returns 0; MT_EBADARGS if expr or out is NULL.
 * An expression that makes no sense still evaluates to some number. */
MT_API int32_t mt_cam_eval(const char* expr, const char* names, const double* values,
                           int32_t count, double* out);

/* Parses a post definition and reports it: 25 probe values into probe[0..24]
 * (written whether or not the summary fits) and the summary text into buf.
 * Returns 25 on success; MT_EBADARGS if post_text, probe or out_len is NULL or
 * probe_count < 25; MT_EBUFS if the summary does not fit (*out_len written). */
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

/* Opaque nest context: parts, sheet size and a cache of no-fit polygons.
 *
 * Coordinates are int64 in a unit of the caller's choosing; a point is an x, y
 * pair. Parts are only ever translated; placed outlines may touch but never
 * overlap in area, so any clearance must be part of the outlines. The
 * reference point of a part is the origin of its outline, which is assumed to
 * lie within (0, 0)-(width, height); nothing checks that. Coordinates must
 * stay within +-(2^62 - 1), the polygon library's range, including their
 * differences and translations; a call that needs a polygon operation on
 * coordinates beyond it returns MT_EINTERNAL.
 *
 * Several threads may call mt_nest_nfp, mt_nest_pack and mt_nest_compact on
 * one context at the same time; mt_nest_destroy must not overlap any other
 * call on it. Results never depend on what the cache already holds. */
typedef struct mt_nest mt_nest;

/* Creates a nest context. points: x, y pairs (all outlines one after
 * another); part i has the counts[i] vertices starting at point offsets[i]
 * (a count of 0 or less gives an empty outline, which blocks nothing but still
 * keeps the part inside the sheet by its width and height), widths[i] and
 * heights[i]; n parts; every sheet is sheet_width by sheet_height. Ranges of
 * parts may overlap. Outlines are copied as given, not validated; reading
 * points[offsets[i] + counts[i] - 1] must be valid for the caller's array.
 * Returns NULL if n < 0, or n > 0 with any of the five arrays NULL, or an
 * offset below 0 for a part with vertices, or on internal failure. With n = 0
 * the arrays are not read and may be NULL. */
MT_API mt_nest* mt_nest_create(const int64_t* points, const int32_t* offsets,
                               const int32_t* counts, const int64_t* widths,
                               const int64_t* heights, int32_t n, int64_t sheet_width,
                               int64_t sheet_height);

/* Frees a nest context and its cache. NULL is ignored. */
MT_API void mt_nest_destroy(mt_nest* nest);

/* No-fit polygon of part b moving around part a: the translations of b (its
 * reference point, relative to a's) at which it overlaps a, as solid paths of
 * non-negative area (positions on the boundary touch; enclosed pockets count
 * as blocked). Computed once per context and pair, then cached.
 * Count protocol instead of the output-buffer protocol, never MT_EBUFS:
 * *out_path_count is always written; the vertices (x, y pairs, paths one after
 * another) and the vertex count of each path are copied only when out_xy and
 * out_counts are both given, xy_capacity >= 2 * total, count_capacity >= the
 * path count and there is at least one path. Call with NULL arrays to learn
 * the sizes. A part with an empty outline gives no path.
 * Returns the total vertex count; MT_EBADARGS if nest or out_path_count is
 * NULL or a or b is not in 0 .. part count - 1 (nothing written);
 * MT_EINTERNAL on internal failure (nothing written). */
MT_API int32_t mt_nest_nfp(mt_nest* nest, int32_t a, int32_t b, int64_t* out_xy,
                           int32_t xy_capacity, int32_t* out_counts, int32_t count_capacity,
                           int32_t* out_path_count);

/* Packs n pieces onto as many sheets as needed, in the given order. Piece i
 * may use any of the parts candidates[starts[i] .. starts[i] + counts[i] - 1];
 * candidates has no count of its own, so the caller must keep every such
 * range inside the array. A piece with counts[i] < 1 is skipped (its start is
 * not read).
 * mode 0 to 3 and any value other than 4 and 5 place each piece at a vertex
 * of the free region of the first sheet that takes one of its alternatives,
 * by the lowest score: 0 lowest then leftmost (y * 1e7 + x); 1 and other
 * values the smallest layout bounding area; 2 the lowest layout top, then
 * lowest, then leftmost; 3 leftmost then lowest (x * 1e7 + y). A piece that
 * fits no open sheet opens a new one with its smallest alternative at (0, 0).
 * Modes 4 and 5 pack the parts' width-by-height rectangles in rows (shelves)
 * stacked from the bottom; a new row takes the alternative with the least
 * height per piece across the sheet (4) or the lowest one (5).
 * Writes out_part[i] (the chosen part, or -1) and, for placed pieces only,
 * out_sheet[i], out_x[i], out_y[i] (the translation of the part's outline);
 * entries of unplaced pieces other than out_part are left as they were.
 * Returns the number of placed pieces (also in *out_placed; *out_sheets gets
 * the number of sheets); MT_EBADARGS if nest or an output is NULL, n < 0, or
 * n > 0 with candidates, starts or counts NULL, or a piece with alternatives
 * has a negative start or a candidate part index not in 0 .. part count - 1;
 * MT_EINTERNAL on internal failure. Nothing is written with either error. */
MT_API int32_t mt_nest_pack(mt_nest* nest, const int32_t* candidates, const int32_t* starts,
                            const int32_t* counts, int32_t n, int32_t mode, int32_t* out_part,
                            int32_t* out_sheet, int64_t* out_x, int64_t* out_y,
                            int32_t* out_placed, int32_t* out_sheets);

/* Moves the placed items of a layout lower and further left, each on its own
 * sheet. Item i uses part parts[i] (negative: unplaced, it keeps its position
 * and blocks nothing) on sheet sheets[i] (only a grouping key) at (xs[i],
 * ys[i]). In each pass the items of a sheet are visited by y, x and index,
 * and each moves to the lowest, then leftmost free vertex beside the others
 * when that is strictly lower, or as low and strictly further left. At most
 * `passes` passes (0 or less means 1); a pass that moves nothing ends it.
 * out_x, out_y receive every item's position (moved or not).
 * Returns n; MT_EBADARGS if nest or an array is NULL, n < 0, or a part index
 * is not below the part count; MT_EINTERNAL on internal failure. Nothing is
 * written with either error. */
MT_API int32_t mt_nest_compact(mt_nest* nest, const int32_t* parts, const int32_t* sheets,
                               const int64_t* xs, const int64_t* ys, int32_t n, int32_t passes,
                               int64_t* out_x, int64_t* out_y);

/* Finds where one more item rests among boxes in a container.
 * boxes: 8 doubles per box; candidates: x, y pairs; items: 3 doubles per
 * alternative; only_item >= 0 tries just that alternative; out: 4 doubles.
 * Returns 1 when a spot was found (out written), 0 when none; MT_EBADARGS if
 * out is NULL or an array with a positive count is NULL. */
MT_API int32_t mt_findspot(const double* boxes, int32_t box_count, const double* candidates,
                           int32_t candidate_count, const double* items, int32_t item_count,
                           int32_t only_item, double weight, double container_x,
                           double container_y, double container_z, double min_support,
                           int32_t mode, double* out);

/* Runs fixed geometric self-test case `which` through the polygon operations
 * of the nesting engine and writes a summary of the resulting paths to
 * out[0..4]: path count, vertex count, sum of x, sum of y (wrapping), summed
 * signed area rounded half away from zero. Case 0: NFP of a 30 by 20
 * rectangle around a 100 by 50 one (1 path, area 9100); case 1: NFP of an L
 * around a 120 by 80 rectangle (1 path, area 23600); case 2: difference of two
 * rectangles, the L-shape [1, 6, 280, 120, 2600]. The vertex counts and sums
 * of cases 0 and 1 are the polygon library's. Needs no context.
 * Returns 0; MT_EBADARGS if out is NULL (checked first); MT_EBUFS if which is
 * not 0, 1 or 2 (out untouched); MT_EINTERNAL on internal failure. */
MT_API int32_t mt_nest_selftest(int32_t which, int64_t* out);

#ifdef __cplusplus
}
#endif

#endif /* MOLTRACORE_H */
