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
 *   no global state, starts no threads (mt_nest_optimise only when asked
 *   for more than one), reads no files and logs nothing.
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
 *
 * Limits
 * ------
 * - Any input text is legal, whatever bytes it holds: unreadable content
 *   falls back to defaults and never fails a call. Time grows with the size
 *   of the input and output, not faster (long lines, many labels, deeply
 *   nested conditions, unclosed brackets included).
 * - One run of a post section ends after 100000 steps, keeping the lines it
 *   made until then; a section that loops for ever therefore still returns.
 * - Result texts hold at most 2^31 - 2 bytes. A longer text is reported
 *   with length INT32_MAX and never fits a buffer (MT_EBUFS);
 *   mt_gcode_vectric stops building such a program and returns
 *   MT_EINTERNAL.
 * - Nest polygon operations are exact within +-2^25 (33554432); outlines
 *   and sheet sizes within +-2^23 (8388608) always stay inside it. A nest
 *   call whose polygon work leaves it returns MT_EINTERNAL and writes
 *   nothing (see mt_nest).
 * - When memory runs out, an export returns MT_EINTERNAL and writes nothing;
 *   the library stays usable.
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
#define MT_EBADARGS (-1)   /* bad arguments: NULL pointer, negative count, index out of range,
                              a NaN or infinity where an export needs a finite number */
#define MT_EBUFS (-2)      /* result text does not fit (lengths are still written) */
#define MT_EKIND (-3)      /* mt_gcode_vectric: a move record of an unknown kind */
#define MT_EINTERNAL (-4)  /* internal failure (out of memory, coordinates beyond the
                              polygon library's range); nothing is written */
#define MT_ETOOLCHANGE (-5) /* Vectric posts: a change of tool after the first cut that the
                               post has no block for; nothing is written */
#define MT_ENOBASE (-6)    /* Vectric posts: the post names a base post (POST_BASE) that
                              was not given; nothing is written */
#define MT_EFEED (-7)      /* Vectric posts: a move's feed differs from the one in force
                              and the post has no field to write it; nothing is written */
#define MT_EMOVE (-8)      /* both post languages: a rapid or feed move of the toolpath that
                              the post has no section or block for; nothing is written, the
                              messages (mt_cam_gcode_legacy) say which */
#define MT_EDWELL (-9)     /* Vectric posts: a dwell, and the post has no DWELL_MOVE block;
                              nothing is written */
#define MT_EPOST (-10)     /* both post languages: the text is no usable post of that
                              language (a binary file, a post of the other language, no
                              motion section or block, a line cut short); nothing is
                              written, the messages (mt_cam_gcode_legacy) say why */
#define MT_EROTARY (-11)   /* Vectric posts: the post wraps a linear axis round a rotary
                              one (ROTARY_WRAP_X, ROTARY_WRAP_Y), which the library does not
                              write; nothing is written */

/* Version of this header. The library's own version is mt_version(); a
 * program may compare the two to find out whether it runs with the library it
 * was built against. Releases with the same major number keep every export
 * and result code of the earlier ones. */
#define MT_VERSION_MAJOR 0
#define MT_VERSION_MINOR 1
#define MT_VERSION_PATCH 0
#define MT_VERSION_NUMBER \
  (MT_VERSION_MAJOR * 10000 + MT_VERSION_MINOR * 100 + MT_VERSION_PATCH)
#define MT_VERSION_STRING "0.1.0"

/* ---------------------------------------------------------------- frame */

/* Returns the version of the loaded library as
 * major * 10000 + minor * 100 + patch (MT_VERSION_NUMBER of the header it
 * was built with; 100 for 0.1.0). No other effect. */
MT_API int32_t mt_version(void);

/* The probes tell a host that it loaded the library and that a call by name
 * through the C calling convention returns an int32_t intact: it checks each
 * value right after resolving the exports. mt_probe answers for the frame,
 * mt_cam_probe for the post-processing exports and mt_nest_probe for the
 * nesting exports. The values are fixed and carry no version (see
 * mt_version); any other value means the wrong library or a wrong
 * declaration. */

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
 *         (= and <> with a tolerance of 1e-9, equal infinities are equal,
 *         < > <= >= exact; 1.0 for true,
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
 * the lines they produce, joined by single line feeds (none after the last).
 * post_text: the post definition, parsed afresh for this call.
 * sections, section_count: section numbers to run, in order, in one shared
 *   set of variables (a value set by $LET in one is seen by the later ones);
 *   a number may repeat; a section the post does not define produces nothing.
 * num_names: number variable names separated by line feeds, or NULL;
 *   num_values: one value per name; num_count: used only when > 0 and
 *   num_values is not NULL, then at most num_count names are taken.
 * text_names, text_values: text variable names and values separated by line
 *   feeds; text_count: used only when > 0, then at most text_count of each
 *   are taken and paired in order.
 *   Names are upper-cased but not trimmed: a carriage return before a line
 *   feed stays part of a name. Only these variables exist, with the post's
 *   own text variables (section 1000) as a fallback for bracket names; its
 *   number variables are not loaded.
 * The line-number placeholder "~LN~" that [N] writes stays in the text; no
 * modal filtering or numbering is applied. Messages raised while running
 * (undefined labels, unsupported words, message blocks) are not returned.
 * *out_len (text length) and *out_lines (line count) are always written
 * after the checks; buf/cap follow the output-buffer protocol.
 * Returns the length; MT_EBADARGS if post_text, out_len or out_lines is NULL,
 * section_count < 0, or section_count > 0 with sections NULL; MT_EBUFS if buf
 * is NULL or cap < length + 1. */
MT_API int32_t mt_cam_runsection(const char* post_text, const int32_t* sections,
                                 int32_t section_count, const char* num_names,
                                 const double* num_values, int32_t num_count,
                                 const char* text_names, const char* text_values,
                                 int32_t text_count, char* buf, int32_t cap,
                                 int32_t* out_len, int32_t* out_lines);

/* The three word formatters below write a number exactly as a bracketed
 * expression of a section does. They check nothing up front and have no
 * out-length: when buf is not NULL and cap >= length + 1 they copy the text
 * and its NUL and return the length, otherwise they return MT_EBUFS (also
 * for a NULL buf); they never return MT_EBADARGS. Infinite and NaN values
 * get no defined text, except in mt_cam_fmtint. */

/* Formats a coordinate word value with `decimals` decimals (a negative count
 * acts as 0), rounding half away from zero on the shortest decimal text of
 * the value. A magnitude below half a unit of the last decimal becomes 0, so
 * it never prints as -0. plus_sign: when not 0, a '+' before values of 0 or
 * more. separator: when not '.', it replaces the decimal point.
 * Example: -0.0004, 3 decimals, plus sign, ',' gives "+0,000". */
MT_API int32_t mt_cam_fmtcoord(double value, int32_t decimals, int32_t plus_sign,
                               char separator, char* buf, int32_t cap);

/* Formats a feed or spindle value: when step > 0 the value snaps to the
 * nearest multiple of step (ties to even); then when maximum > 0 it is
 * limited to maximum; it is written with `decimals` decimals (a negative
 * count acts as 0), rounding half away from zero. separator replaces the
 * point when there are decimals. No plus sign.
 * Example: 1234.4, 0 decimals, step 10, maximum 1000 gives "1000"; with
 * maximum 0 it gives "1230". */
MT_API int32_t mt_cam_fmtfeed(double value, int32_t decimals, double step, double maximum,
                              char separator, char* buf, int32_t cap);

/* Formats an integer word value: rounded to the nearest integer, ties to even
 * (2.5 gives "2", -2.5 "-2", 3.5 "4"), in decimal with a '-' when negative.
 * Values beyond the 64-bit integer range give the nearest 64-bit limit; NaN
 * gives "0". */
MT_API int32_t mt_cam_fmtint(double value, char* buf, int32_t cap);

/* Doubles per toolpath record of mt_cam_gcode_legacy, and the least number
 * of its settings. */
#define MT_LEGACY_RECORD_DOUBLES 12
#define MT_LEGACY_SETTING_COUNT 8

/* Generates an NC program from a toolpath with a post definition of the
 * library's own numbered-section language.
 *
 * post_text:      the post definition, NUL-terminated; parsed afresh on
 *                 every call. Bad content inside a post is read with
 *                 defaults and problems become messages; a text that is no
 *                 post of this language fails the call (MT_EPOST below).
 * types:          count record types; data: MT_LEGACY_RECORD_DOUBLES (12)
 *                 doubles per record (record i at data[12 * i]). Fields a
 *                 type does not name are ignored:
 *                   0 tool change  d0 tool, d1 spindle speed, d2 feed
 *                   1 rapid        d0 X, d1 Y, at safe Z
 *                   2 linear from  d0 d1 start X Y, d2 d3 end X Y, d4 end Z,
 *                                  d5 feed (the rapid to the start is left
 *                                  out when the tool is already there)
 *                   3 linear       d0 X, d1 Y, d2 Z, d3 feed
 *                   4 arc          d0 d1 d2 end X Y Z, d3 I, d4 J, d5 R,
 *                                  d6 d7 centre X Y, d8 AI, d9 AJ, d10 feed,
 *                                  d11 direction: 0 (or -0) runs section 60,
 *                                  any other value, NaN too, section 50
 *                   5 position     d0 X, d1 Y: new position, no move written
 *                   6 drill hole   d0 d1 hole X Y, d2 R plane Z, d3 d4 X Y of
 *                                  a plain plunge, d5 bottom Z, d6 feed,
 *                                  d7 cycle preference (1 asks for peck
 *                                  cycles first)
 *                 Any other type only ends a canned cycle in force.
 * count:          number of records, 0 or more.
 * settings:       safe_z, zm, zb, zp, tool_number, spindle_speed, feed_rate,
 *                 g83_feed; settings_count must be at least
 *                 MT_LEGACY_SETTING_COUNT (8), entries past the eighth are
 *                 ignored.
 * buf, cap:       receives the program: every line followed by a line feed.
 * out_len:        the program length; out_lines: its number of lines.
 * msg_buf, msg_cap: receives the messages raised while generating (about
 *                 header moves below safe Z, inserted safe-Z lines, drill
 *                 cycles, arcs written as feed moves, post statements),
 *                 joined by line feeds; may be NULL. msg_len: the messages
 *                 length. docs/messages.md lists every message with its
 *                 meaning. A program that holds an address letter without a
 *                 value (the F of "G1 X10.000 F" when the bracket after it
 *                 wrote nothing), which a controller refuses to run, is
 *                 still returned, and its messages then end with one that
 *                 starts "Chuong trinh co dia chi khong co gia tri o dong "
 *                 followed by the line number (from 1), ": " and the line.
 *
 * Every record is written or the call fails: an arc whose I and J both
 * round to zero at the post's coordinate decimals is written as a feed move
 * (section 40), a full circle (end = start at those decimals) as two half
 * circles, and an arc whose section writes nothing as feed moves within
 * 0.001 of the arc; a rapid or feed move whose section (20, 40) writes
 * nothing fails the call with MT_EMOVE.
 *
 * Refusals: MT_EPOST when the text holds a control byte other than white
 * space (a binary file), has none of the motion sections 20, 40, 50, 60
 * with a template line (a Vectric definition, say), or has a template line
 * in a section the generator runs that opens a '[' it never closes (a post
 * cut inside a line); MT_EMOVE as above. With either code *out_len and
 * *out_lines are 0, buf is untouched, *msg_len is the length of the
 * messages, whose last one names the cause, and they are copied to msg_buf
 * when it is given and holds msg_len + 1 bytes.
 *
 * Variation of the output-buffer protocol: *out_len, *out_lines and
 * *msg_len are always written after the argument checks. Both texts are
 * copied only when the program fits and, if msg_buf is given, the messages
 * fit too; otherwise MT_EBUFS and neither buffer is touched.
 * Returns the program length; MT_EBADARGS if post_text or settings is NULL,
 * settings_count < 8, any of out_len, out_lines, msg_len is NULL, count < 0,
 * or count > 0 with types or data NULL, or when one of the eight settings or
 * a field that its record's type names above is infinite or NaN (nothing
 * written; the arc's d11, the fields a type does not name and the records
 * of other types may hold anything); MT_EBUFS when a text does not fit;
 * MT_EPOST, MT_EMOVE as above. */
MT_API int32_t mt_cam_gcode_legacy(const char* post_text, const int32_t* types,
                                   const double* data, int32_t count, const double* settings,
                                   int32_t settings_count, char* buf, int32_t cap,
                                   int32_t* out_len, int32_t* out_lines, char* msg_buf,
                                   int32_t msg_cap, int32_t* msg_len);

/* ---------------------------------------------------------------- Vectric */

/* Doubles per move record of mt_gcode_vectric. */
#define MT_VECTRIC_RECORD_DOUBLES 8

/* Generates G-code with a post definition in Vectric's post processor format.
 * Read from the post: LINE_ENDING, LINE_NUMBER_START, LINE_NUMBER_INCREMENT,
 * SUBSTITUTE, SPINDLE_SPEED_RANGE, POST_BASE, VAR formats
 * ([name|mode|prefix|format|scale], the value multiplied by scale) and the
 * blocks HEADER, TOOLCHANGE, NEW_SEGMENT, SPINDLE_ON, RAPID_MOVE,
 * RETRACT_MOVE, FIRST_FEED_MOVE, FEED_MOVE, FIRST_PLUNGE_MOVE, PLUNGE_MOVE,
 * the four CW/CCW arc blocks, CW_HELICAL_ARC_MOVE, CCW_HELICAL_ARC_MOVE,
 * JET_TOOL_ON, JET_TOOL_OFF, JET_TOOL_POWER, DWELL_MOVE, FEED_RATE_CHANGE
 * and FOOTER; everything else in the text is skipped. A leading UTF-8 byte order mark is
 * skipped.
 *
 * pp_text:       the whole post definition; any text is read, none is an error.
 * kinds, moves:  count move records; kinds[i] is the kind of the record at
 *                moves[8*i .. 8*i+7] (MT_VECTRIC_RECORD_DOUBLES = 8):
 *                  0 tool change  spindle speed, tool number
 *                  1 rapid        X, Y, Z
 *                  2 feed         X, Y, Z, F
 *                  3 arc          X, Y, Z (end), I, J (centre relative to the
 *                                 start), F, direction (0.0 or -0.0
 *                                 counter-clockwise, anything else, NaN too,
 *                                 clockwise)
 *                Unlisted elements are ignored. Both may be NULL when count is 0.
 * spindle_speed, tool_number: S, T and H until the first tool change record.
 * safe_z:        the value of SAFEZ and ZH.
 * buf, cap:      receives the program (output-buffer protocol above); every
 *                line, the last one too, ends with the post's line ending.
 * out_len:       receives the program length.
 * out_lines:     receives the number of lines, empty ones included.
 *
 * The header block comes first, then the blocks of the records, then the
 * footer. A feed or arc move uses its FIRST_ block when the previous move was
 * of another motion (a rapid, a tool change, a feed before an arc, an arc of
 * the other direction) or its F text differs from the F text last written
 * since the last rapid or tool change; so with an F format of mode A, or
 * none, every feed and arc move is a first one. Otherwise it uses the plain
 * block. When the chosen one of the two is missing or empty, the other is
 * written in its place. Missing blocks and unknown variables write nothing.
 * Nothing of the toolpath is dropped:
 * - A feed straight down is a plunge: PLUNGE_MOVE (FIRST_PLUNGE_MOVE after
 *   another motion), or the feed blocks when the post has neither. [FP] is
 *   the plunge feed, [FC] that of other feeds and arcs, [F] every move's.
 *   Writing one of F, FC and FP makes the next mode-C write of the others
 *   unconditional, since a controller has one feed; so does a rapid, the
 *   header and a tool change record (their blocks may name feeds in
 *   comments), so the next move writes its feed.
 * - An arc that the post has no block for (or a helical one, when neither a
 *   helical block nor an arc block with [Z] exists) is written as feed
 *   moves along it, each within 0.001 (the toolpath's unit) of the arc, at
 *   most 10000 per arc. Arc blocks with [Radius] but no [I] or [J] get the
 *   arc in pieces of at most a quarter turn. [Radius] is the distance from
 *   the start to the centre.
 * - A rapid needs RAPID_MOVE (RETRACT_MOVE for a retract, where defined), a
 *   feed (and an arc written as feed moves) FIRST_FEED_MOVE or FEED_MOVE (or
 *   the plunge blocks for a plunge): MT_EMOVE otherwise, as a dropped move
 *   would start the next cut from the wrong place.
 * - An arc whose radius is below five steps of its [I]/[J] format (of
 *   [Radius] for radius blocks), and below 0.005 (0.0005 when the post's
 *   UNITS is inches) in any case, is written as a feed move to its end, as
 *   is an arc whose end point writes the same X and Y text as its start and
 *   that turns half a turn or less. One that turns further is a full circle:
 *   it writes X and Y even where their format has mode C.
 * - A rapid straight up after a cut is a retract: RETRACT_MOVE where defined.
 * - A tool change record before the first feed or arc sets the tool and
 *   writes TOOLCHANGE, or nothing at all when it names the tool, speed and
 *   power already in force (headers select the first tool themselves);
 *   after it, a new tool number needs TOOLCHANGE
 *   (MT_ETOOLCHANGE otherwise); the same tool number starts a new segment
 *   (NEW_SEGMENT, else TOOLCHANGE; a changed speed without either needs
 *   SPINDLE_ON, else MT_ETOOLCHANGE). TOOLCHANGE is followed by NEW_SEGMENT
 *   where the post has it (posts stop the spindle to change the tool and
 *   start it there). In a post with an [S] field anywhere, a change of tool
 *   or of speed (a speed of 0 or more, no laser power) whose TOOLCHANGE,
 *   NEW_SEGMENT and SPINDLE_ON have no [S] is MT_ETOOLCHANGE: the next cut
 *   would run with the spindle stopped or at the old speed. A post without
 *   TOOLCHANGE has its header select the tool and speed of the last tool
 *   change record before the first feed or arc. SPINDLE_ON follows the
 *   header and each tool change record, before the next move, unless the
 *   speed is negative or the toolpath is a laser one. [TP] is the previous
 *   tool.
 * - Feeds: where a move's block has no feed field ([F], [FC], [FP]) and the
 *   controller holds another feed, FEED_RATE_CHANGE is written before it;
 *   if the feed is still not in force, MT_EFEED (a post with no feed field
 *   anywhere is taken to set feeds on the machine; a block with no
 *   coordinate field replaces its move, as plasma posts fire the torch in
 *   PLUNGE_MOVE). A tool change record whose block writes lines leaves the
 *   feed unknown; one that writes nothing keeps it. The header's [FC] and
 *   [FP] are those of the first cut, past leading tool change records.
 * - A post that names a base post (POST_BASE) needs mt_gcode_vectric_job.
 * - A text without motion blocks (RAPID_MOVE, the feed, plunge and arc
 *   blocks, all missing or empty), or with a quoted line in a block that
 *   lacks its closing quote, is no post: MT_EPOST, whatever the toolpath.
 *   A post with ROTARY_WRAP_X or ROTARY_WRAP_Y wraps an axis round a rotary
 *   one, which the library does not write: MT_EROTARY.
 *
 * Returns the program length;
 *   MT_EBADARGS  if pp_text, out_len or out_lines is NULL, count < 0, or
 *                count > 0 with kinds or moves NULL, or when spindle_speed,
 *                tool_number, safe_z or an element that its move's kind
 *                lists above is infinite or NaN (nothing written; an arc's
 *                direction, unlisted elements and the records of unknown
 *                kinds may hold anything);
 *   MT_EKIND     if any kinds[i] is not 0..3: nothing is written, not even
 *                *out_len and *out_lines;
 *   MT_ETOOLCHANGE, MT_EFEED, MT_ENOBASE, MT_EMOVE, MT_EPOST, MT_EROTARY as
 *                above (nothing written);
 *   MT_EBUFS     if buf is NULL or cap < length + 1 (*out_len and *out_lines
 *                are written, buf is untouched);
 *   MT_EINTERNAL if the program would reach 2^31 - 1 bytes, or on internal
 *                failure (nothing written). Digit counts of a format above
 *                340 act as 340. */
MT_API int32_t mt_gcode_vectric(const char* pp_text, const int32_t* kinds, const double* moves,
                                int32_t count, double spindle_speed, double tool_number,
                                double safe_z, char* buf, int32_t cap, int32_t* out_len,
                                int32_t* out_lines);

/* mt_gcode_vectric with what only the caller knows: the base post, job
 * information, laser power and dwells. Everything above holds, and:
 *
 * base_text:     the text of the post that pp_text names with POST_BASE, or
 *                NULL. The base gives every setting, VAR format and block
 *                that pp_text does not state itself (a block is replaced
 *                whole). MT_ENOBASE when pp_text names a base and base_text
 *                is NULL, or when the base names a base of its own. Ignored
 *                when pp_text names none.
 * job_info:      NULL or lines NAME=VALUE (line feeds between them): values
 *                of template fields such as [DATE], [TIME], [TOOLNAME],
 *                [TOOLPATH_NAME], [TP_FILENAME], [XLENGTH]. Names are
 *                case-blind and trimmed, values trimmed. A value is written as
 *                a number under the post's VAR format where the post has one
 *                for the name and the value is a number, else as its text,
 *                with the SUBSTITUTE characters replaced. NAME:T=VALUE holds
 *                the value for tool T while it is in use (the plain NAME,
 *                if any, for other tools).
 *                [XMIN], [XMAX], [YMIN], [YMAX], [ZMIN], [ZMAX] and
 *                [XLENGTH], [YLENGTH], [ZLENGTH] (max - min) are the extents
 *                of the feeds and arcs unless job_info gives them: in X and
 *                Y from start to end (arcs by the box they cover), in Z the
 *                depths they reach (their end points; not the height a
 *                plunge starts from). [TOOLS_USED], unless given, lists the
 *                tools that make a feed or arc, in the order they first do,
 *                as "T1 name, T2 name" (name: the tool's TOOLNAME; a tool
 *                without one is "T3" alone); empty when nothing cuts.
 *                UNITS=MM or UNITS=INCHES (case-blind; also MILLIMETRES,
 *                IN, INCH) is the toolpath's unit: where the post's UNITS
 *                is the other one, X, Y, Z, I, J, feeds and safe_z are
 *                converted (25.4 mm to the inch), and so are the extents
 *                and the 0.001 of chords; other job information is written
 *                as given. Without it, or with a post without UNITS, the
 *                numbers are written as they stand. Any other UNITS value
 *                (a quoted one too) is MT_EBADARGS, checked with the other
 *                arguments, before the kinds and the post (nothing written).
 * kinds, moves:  as above, and
 *                  0 tool change  element 2: laser power; above 0 makes a
 *                                 laser toolpath ([P]; JET_TOOL_ON before its
 *                                 first cut after a rapid, JET_TOOL_OFF before
 *                                 the next rapid, tool change or the footer,
 *                                 JET_TOOL_POWER when a tool change record of
 *                                 the same tool changes the power mid-cut)
 *                  4 dwell        element 0: seconds ([DWELL], DWELL_MOVE;
 *                                 MT_EDWELL where the post has none: dwell
 *                                 words differ by controller)
 *                MT_EKIND for kinds outside 0..4. An infinite or NaN laser
 *                power or dwell is MT_EBADARGS like the other elements.
 * Returns as mt_gcode_vectric. */
MT_API int32_t mt_gcode_vectric_job(const char* pp_text, const char* base_text,
                                    const char* job_info, const int32_t* kinds,
                                    const double* moves, int32_t count, double spindle_speed,
                                    double tool_number, double safe_z, char* buf, int32_t cap,
                                    int32_t* out_len, int32_t* out_lines);

/* ---------------------------------------------------------------- nesting */

/* Opaque nest context: parts, sheet size and a cache of no-fit polygons.
 *
 * Coordinates are int64 in a unit of the caller's choosing; a point is an x, y
 * pair. Parts are only ever translated; placed outlines may touch but do not
 * overlap in area, so any clearance must be part of the outlines. Positions
 * are exact where edges are parallel to the axes; where slanted edges meet,
 * the polygon operations round to the integer grid, and outlines may then
 * overlap by about one unit: choose a unit well below the cutting tolerance.
 * Every position mt_nest_pack, mt_nest_compact and mt_nest_optimise take
 * is first tested against the placed outlines themselves, so that this
 * holds whatever the no-fit polygons' rounding: shared area beyond thin
 * slanted slivers, or any across edges parallel to the axes, sends the part
 * to the next best position.
 * A placed part's width by height box always lies within its sheet. The
 * reference point of a part is the origin of its outline, which is assumed to
 * lie within (0, 0)-(width, height); nothing checks that. The polygon
 * operations are exact while every coordinate handed to them lies within
 * +-2^25 (33554432): outline points, NFP vertices (differences of two
 * outline points) and NFP vertices moved to a placement on the sheet. With
 * outlines and sheet sizes within +-2^23 (8388608) that always holds; a
 * call whose polygon work would leave +-2^25 returns MT_EINTERNAL instead
 * of a result that could be wrong. An NFP costs about the vertex counts
 * added when one of the two outlines is convex; two outlines that turn back
 * and forth all round (stars, combs) pair up to n x m edges and vertices.
 *
 * Covering outlines: the context nests, in place of some outlines, a
 * simple outline that contains the outline's region, made once when the
 * context is created (positions stay those of the caller's outlines, which
 * are therefore apart whenever the covering ones are; mt_nest_nfp gives the
 * no-fit polygons of the covering outlines):
 * - an outline that crosses or touches itself, or turns back in a spike, is
 *   replaced by the region it winds around (non-zero fill): the outer
 *   boundary of that region, its holes filled; where pieces of it touch at
 *   a point, the triangle between their edges there joins them; pieces
 *   that stay apart are replaced by their convex hull. Crossing points are
 *   rounded to the integer grid (within 0.71 units).
 * - a simple outline of 256 or more vertices (after dropping repeated and
 *   straight ones) is simplified outwards: runs of vertices are replaced by
 *   chords that pass outside them, so no point of the outline is lost, and
 *   the covering outline lies at most T units outside it, T = 2 or a
 *   ten-thousandth of the larger side of the outline's extent when that is
 *   more (rounded up); it adds at most T times the perimeter to the area.
 *   Only vertices are dropped, never moved. Outlines below 256 vertices and
 *   convex ones are nested exactly as given. This bridges the notches that
 *   rounding to the grid leaves in arcs (a rounded disc becomes convex).
 * - while two parts would together still pair more than 2^22 edges and
 *   vertices (which would exhaust memory), the one with more vertices gets
 *   a coarser covering: T four times larger each step, up to its convex
 *   hull. Such a part may then be nested with much more room than T.
 * With spacing (mt_nest_create_spaced) the grown outlines are covered, so
 * the spacing is kept; parts may then lie up to 2 T further apart.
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
 * parts may overlap. Outlines are copied, and the copies of outlines that
 * cross themselves or have many vertices replaced by covering outlines (see
 * above); the caller's arrays are not read afterwards; reading
 * points[offsets[i] + counts[i] - 1] must be valid for the caller's array.
 * Returns NULL if n < 0, or n > 0 with any of the five arrays NULL, or an
 * offset below 0 for a part with vertices, or a width or height below 0
 * (0 is allowed), or on internal failure. With n = 0
 * the arrays are not read and may be NULL. */
MT_API mt_nest* mt_nest_create(const int64_t* points, const int32_t* offsets,
                               const int32_t* counts, const int64_t* widths,
                               const int64_t* heights, int32_t n, int64_t sheet_width,
                               int64_t sheet_height);

/* Creates a nest context like mt_nest_create whose layouts keep `spacing`
 * between the parts' outlines and `margin` between the parts' width by
 * height boxes and the sheet edges (for the cutter's diameter and the
 * clamps). Each outline is grown by half the spacing (rounded up) with
 * round corners, a little more (1 unit, or 0.5 % of the half spacing when
 * that is more) so that the corners' chords stay outside it; the boxes grow
 * alike, and shelf packing (modes 4, 5) keeps the grown boxes apart. The
 * sheet becomes the part of the caller's sheet at least `margin` from its
 * edges. mt_nest_pack and mt_nest_compact take and give positions of the
 * original outlines on the caller's sheet; mt_nest_nfp gives the no-fit
 * polygons of the grown outlines (translations closer than the spacing).
 * Placed outlines are then at least spacing - 2 units apart (rounding of
 * the grown corners to the grid; one unit more where slanted edges meet),
 * and each box lies within margin .. sheet size - margin on both axes.
 * Returns NULL for everything mt_nest_create refuses, for spacing < 0 or
 * margin < 0, when a grown size leaves 64 bits or an outline plus the
 * growth leaves +-2^25 (see mt_nest_offset), and on internal failure.
 * spacing = margin = 0 gives the same context as mt_nest_create. */
MT_API mt_nest* mt_nest_create_spaced(const int64_t* points, const int32_t* offsets,
                                      const int32_t* counts, const int64_t* widths,
                                      const int64_t* heights, int32_t n, int64_t sheet_width,
                                      int64_t sheet_height, int64_t spacing, int64_t margin);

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

/* Offsets one closed outline (count x, y pairs; its orientation does not
 * matter) by delta: outwards when positive, inwards when negative, with round
 * joins; a self-crossing outline stands for all it winds around, so both
 * lobes of a bow tie are offset. Each arc is a polygon whose vertices lie on
 * the true offset and whose edges stay within arc_tolerance of it (<= 0:
 * 0.25; never finer than |delta| * 6.75e-7, about 4000 vertices to a full
 * turn); every other vertex is the exact offset rounded to the nearest
 * integer. The result may have
 * several paths (a shrunk outline can fall apart): outer boundaries
 * counter-clockwise (positive area), holes clockwise; none when the outline
 * vanishes or has fewer than three vertices. Needs no context.
 * Same count protocol as mt_nest_nfp.
 * Returns the total vertex count; MT_EBADARGS if out_path_count is NULL,
 * count < 0, count > 0 with xy NULL, or arc_tolerance is NaN (nothing
 * written); MT_EINTERNAL if a coordinate plus |delta| leaves +-2^25 (the
 * range of exact polygon operations) or on internal failure (nothing
 * written). */
MT_API int32_t mt_nest_offset(const int64_t* xy, int32_t count, int64_t delta,
                              double arc_tolerance, int64_t* out_xy, int32_t xy_capacity,
                              int32_t* out_counts, int32_t count_capacity,
                              int32_t* out_path_count);

/* Modes of mt_nest_pack by name; the plain numbers mean the same. */
#define MT_PACK_LOWEST 0              /* lowest, then leftmost */
#define MT_PACK_SMALLEST_AREA 1       /* smallest layout bounding area */
#define MT_PACK_LOWEST_TOP 2          /* lowest layout top, then lowest, leftmost */
#define MT_PACK_LEFTMOST 3            /* leftmost, then lowest */
#define MT_PACK_SHELVES 4             /* rows; a new row by height per piece across */
#define MT_PACK_SHELVES_BY_HEIGHT 5   /* rows; a new row by the lowest alternative */

/* Packs n pieces onto as many sheets as needed, in the given order. Piece i
 * may use any of the parts candidates[starts[i] .. starts[i] + counts[i] - 1];
 * candidates has no count of its own, so the caller must keep every such
 * range inside the array. A piece with counts[i] < 1 is skipped (its start is
 * not read).
 * mode 0 to 3 and any value other than 4 and 5 place each piece at a vertex
 * of the free region of the first sheet that takes one of its alternatives,
 * by the lowest score: 0 lowest then leftmost (y * 1e7 + x); 1 and other
 * values the smallest layout bounding area; 2 the lowest layout top, then
 * lowest, then leftmost; 3 leftmost then lowest (x * 1e7 + y). Positions
 * where the part fits exactly count too (a slot or notch of its size, the
 * rest of a row, a part as wide or as high as the sheet resting on the
 * others; exact where edges are parallel to the axes), after the free
 * region's vertices, so they win only by a strictly lower score. A piece that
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

/* Scoring modes of mt_findspot by name; the plain numbers mean the same. */
#define MT_FINDSPOT_LEFTMOST 0      /* smallest x, then lowest, then smallest y */
#define MT_FINDSPOT_CENTRED 1       /* smallest x, then centred across y, then lowest */
#define MT_FINDSPOT_MOST_CONTACT 2  /* low, left, front and much contact */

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

/* ------------------------------------------------------ optimising nest */

/* Most threads mt_nest_optimise may be asked for. */
#define MT_NEST_MAX_THREADS 256

/* Progress of mt_nest_optimise, called on the caller's thread after every
 * improvement and about every 0.25 s in between, from the first layout on
 * (the starting layouts included). evaluations: layouts
 * tried so far; seconds: time since the call began; sheets and length: the
 * size of the best layout so far (its sheet count and the used length of its
 * last sheet, the largest x + width there); n, part, sheet, x, y: that
 * layout as mt_nest_pack would write it (part[i] < 0: not placed, the other
 * entries of such a piece mean nothing). The arrays belong to the library
 * and are valid only during the call. Return 0 to go on, anything else to
 * stop; the best layout so far is then returned. */
typedef int32_t (*mt_nest_progress_fn)(void* user, int64_t evaluations, double seconds,
                                       int32_t sheets, int64_t length, int32_t n,
                                       const int32_t* part, const int32_t* sheet,
                                       const int64_t* x, const int64_t* y);

/* Searches for a smaller layout of the pieces than mt_nest_pack finds: first
 * fewer sheets, then a shorter used length of the last sheet (its largest
 * x + width), which leaves the largest remnant. A strip is a context whose
 * sheet is long enough for all pieces: the result is then one sheet whose
 * used length is as short as the search could make it. The pieces, the
 * alternatives and the outputs are those of mt_nest_pack; the layout is as
 * valid as the packer's (boxes within the sheet, outlines overlapping only
 * by the rounding described above, about one unit, and never along edges
 * parallel to the axes): it passes the packer's exact test of the outlines
 * before it is handed out.
 *
 * The search starts from mt_nest_pack's layouts in modes 0 to 3, in the
 * given order and by decreasing area. The first of them (mode 3 in the
 * given order, the packer's greedy pass) always runs to its end, whatever
 * the budgets, and is handed to the progress function as soon as it is
 * built; the result is never larger than it, nor than any other starting
 * layout finished before the search ended. On a strip
 * (the best of them one sheet holding every piece) it then cuts the strip
 * below the best layout, lets the pieces overlap and moves them one at a
 * time, in any of their alternatives, to where their penalised overlap
 * (measured with the cached no-fit polygons) is least, until none overlaps:
 * that layout, checked exactly, is the new best and the strip is cut again.
 * Otherwise it sets a target just below the best layout and keeps the
 * changes that leave the least piece area outside it: repacking everything
 * in another order, with other alternatives or another placement rule, or
 * taking a few neighbouring pieces out and placing them again. Each layout
 * tried counts as one evaluation, and on a strip each move of a piece.
 * seconds: time budget (0: none). Every phase, the starting layouts after
 *   the first included, ends once it is spent or the progress function
 *   asks to stop, and the call returns soon after (within a few per cent
 *   of the budget on jobs of thousands of pieces); when one greedy pass
 *   takes longer than the budget, the call takes that pass's time.
 *   max_evaluations: most layouts to try, the starting ones included (0:
 *   no limit; the starting layouts run whatever it says). At least one of
 *   the two, or a progress function, must be given.
 * seed: start of the pseudo-random sequence; one thread, one seed and one
 *   evaluation budget always give the same layout (if neither the time
 *   budget nor the progress function ends the search first).
 * threads: 1 searches on the caller's thread only, and no thread is
 *   started; 2 up to MT_NEST_MAX_THREADS search in parallel on that many
 *   threads (the caller's included), sharing the context and the best layout;
 *   0 is one thread per CPU the process may run on (its CPU affinity where
 *   the system keeps one, else the machine's hardware threads; at most
 *   MT_NEST_MAX_THREADS), which is 1 on a single CPU. With more than one
 *   thread results vary from run to run.
 * progress, user: optional (NULL: no calls); see mt_nest_progress_fn.
 * Returns the number of placed pieces (also in *out_placed; *out_sheets gets
 * the number of sheets); MT_EBADARGS, with nothing written, for the cases of
 * mt_nest_pack and when seconds is negative or NaN, max_evaluations is
 * negative, threads is negative or above MT_NEST_MAX_THREADS, or no budget
 * and no progress function is given; MT_EINTERNAL on internal failure
 * (nothing written). Calls on one context may run at the same time as other
 * calls on it, as for mt_nest_pack. */
MT_API int32_t mt_nest_optimise(mt_nest* nest, const int32_t* candidates, const int32_t* starts,
                                const int32_t* counts, int32_t n, double seconds,
                                int64_t max_evaluations, int64_t seed, int32_t threads,
                                mt_nest_progress_fn progress, void* user, int32_t* out_part,
                                int32_t* out_sheet, int64_t* out_x, int64_t* out_y,
                                int32_t* out_placed, int32_t* out_sheets);

#ifdef __cplusplus
}
#endif

#endif /* MOLTRACORE_H */
