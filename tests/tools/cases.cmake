# The cases of the moltra tool tests (see tests.cmake for moltra_case).
set(D @DATA@)
set(CHECK_NEST ${CMAKE_CURRENT_LIST_DIR}/check_nest.py)
find_package(Python3 COMPONENTS Interpreter)

# Renders a nest picture in a headless browser and compares it with a
# reviewed reference (check_picture.py; a reference is made with
# --write-reference after looking at the picture).
find_program(MOLTRA_CHROMIUM NAMES chromium chromium-browser)
if(NOT MOLTRA_CHROMIUM)
  set(MOLTRA_CHROMIUM chromium)  # the test then fails, saying it is missing
endif()
# moltra_check_picture(NAME FIXTURE SVG JSON REFERENCE|- [check_picture.py options...])
function(moltra_check_picture name fixture svg json reference)
  if(NOT Python3_Interpreter_FOUND)
    return()
  endif()
  if(NOT reference STREQUAL "-")
    set(reference ${MOLTRA_GOLDEN}/${reference})
  endif()
  add_test(NAME moltra_${name} COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_picture.py
    ${MOLTRA_CHROMIUM} ${svg} ${json} ${reference} ${ARGN})
  set_tests_properties(moltra_${name} PROPERTIES LABELS moltra FIXTURES_REQUIRED ${fixture} TIMEOUT 180)
endfunction()

# The PDF of a nest, read and rendered by poppler (check_pdf.py). The tool
# writes PDF when it was built with cairo, as the tool's build decides.
if(NOT DEFINED MT_WITH_PDF OR MT_WITH_PDF)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(MOLTRA_TEST_CAIRO QUIET cairo-pdf)
  endif()
endif()
function(moltra_check_pdf name fixture pdf json svg date reference)
  if(NOT Python3_Interpreter_FOUND)
    return()
  endif()
  add_test(NAME moltra_${name} COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_pdf.py
    ${pdf} ${json} ${svg} ${date} ${reference})
  set_tests_properties(moltra_${name} PROPERTIES LABELS moltra FIXTURES_REQUIRED ${fixture} TIMEOUT 180)
endfunction()

# Runs check_nest.py on the outputs of a nest case.
function(moltra_check_nest name fixture json svg)
  if(NOT Python3_Interpreter_FOUND)
    return()
  endif()
  add_test(NAME moltra_${name} COMMAND ${Python3_EXECUTABLE} ${CHECK_NEST} ${json} ${svg} ${ARGN})
  set_tests_properties(moltra_${name} PROPERTIES LABELS moltra FIXTURES_REQUIRED ${fixture})
endfunction()
set(OUT_ROOT ${CMAKE_CURRENT_BINARY_DIR}/moltra_out)

# ------------------------------------------------------------ command line
moltra_case(help STATUS 0 ARGS help STDOUT "^usage: moltra COMMAND")
# The general help names every command with all its options and every status.
moltra_case(help_complete STATUS 0 ARGS --help
  STDOUT "nest JOB.json \\[--mode N\\] \\[--compact PASSES\\] \\[--svg OUT.svg\\] \\[--out OUT.json\\].*\\[--sheet-width W\\] \\[--sheet-height H\\] \\[--scale S\\] \\[--order area\\|input\\].*\\[--time SECONDS \\[--seed N\\] \\[--threads T\\]\\].*gcode --post FILE --toolpath FILE.csv \\[--safe-z Z\\] \\[--zm Z\\] \\[--zb Z\\] \\[--zp Z\\].*\\[--tool T\\] \\[--spindle S\\] \\[--feed F\\] \\[--g83-feed F\\] \\[-o OUT.nc\\].*vectric --post FILE.pp --toolpath FILE.csv \\[--spindle S\\] \\[--tool T\\] \\[--safe-z Z\\].*\\[--job NAME=VALUE\\]... \\[-o OUT\\].*post-info FILE.*findspot JOB.json \\[--mode N\\] \\[--only-item I\\] \\[--out OUT.json\\].*eval EXPR.*'--' ends the options.*'-' is read from standard input.*4 \\(nest\\) some pieces were not placed")
# Every command answers --help with its options, whatever else is given.
moltra_case(help_nest STATUS 0 ARGS nest --help
  STDOUT "^usage: moltra nest JOB.json.*--mode N.*--compact PASSES.*--out OUT.json.*--svg OUT.svg.*--sheet-width W.*--sheet-height H.*--scale S.*--order area\\|input.*--time SECONDS.*--seed N.*--threads T.*-h, --help.*--toolpath OUT.csv.*--toolpath-for gcode\\|vectric.*--tool-diameter D.*--depth D.*--passes N.*--safe-z Z.*--feed F.*--plunge-feed F.*--spindle S.*--tool T.*--tabs N.*--tab-width W.*--tab-height H")
moltra_case(help_gcode STATUS 0 ARGS gcode --post nothere.post -h
  STDOUT "^usage: moltra gcode .*--post FILE.*--toolpath FILE.csv.*--safe-z Z.*--zm Z.*--zb Z.*--zp Z.*--tool T.*--spindle S.*--feed F.*--g83-feed F.*-o, --out OUT.nc.*-h, --help")
moltra_case(help_vectric STATUS 0 ARGS vectric --help
  STDOUT "^usage: moltra vectric .*--post FILE.pp.*--toolpath FILE.csv.*--spindle S.*--tool T.*--safe-z Z.*--job NAME=VALUE.*-o, --out OUT.*-h, --help")
moltra_case(help_post_info STATUS 0 ARGS post-info --help STDOUT "^usage: moltra post-info FILE\n")
moltra_case(help_findspot STATUS 0 ARGS findspot --help
  STDOUT "^usage: moltra findspot JOB.json.*--mode N.*--only-item I.*--out OUT.json.*-h, --help")
moltra_case(help_eval STATUS 0 ARGS eval --help STDOUT "^usage: moltra eval EXPR")
moltra_case(help_of_command STATUS 0 ARGS help nest STDOUT "^usage: moltra nest JOB.json")
moltra_case(help_of_unknown_command STATUS 2 ARGS help frobnicate STDERR "help: unknown command 'frobnicate'")
# "--" ends the options; "-" reads standard input.
moltra_case(options_end STATUS 0 ARGS post-info -- ${D}/tiny.post STDOUT "  0 sections            6 ")
moltra_case(eval_after_options_end STATUS 0 ARGS eval -- -2*3 STDOUT "^-6\n$")
moltra_case(help_after_options_end STATUS 1 ARGS post-info -- --help STDERR "--help: cannot read")
moltra_case(nest_job_from_stdin STATUS 0 ARGS nest - --out @OUT@/nest.json STDIN ${D}/small_job.json
  STDOUT "pieces placed: 3 of 3\n")
moltra_case(gcode_toolpath_from_stdin STATUS 0 ARGS gcode --post ${D}/tiny.post --toolpath - STDIN ${D}/tiny.csv
  STDOUT "^\\(START\\)\n")
moltra_case(post_info_from_stdin STATUS 0 ARGS post-info - STDIN ${D}/tiny.post STDOUT "^post: -\n  0 sections            6 ")
moltra_case(stdin_twice STATUS 2 ARGS gcode --post - --toolpath - STDIN ${D}/tiny.post
  STDERR "standard input \\('-'\\) can be read only once")
moltra_case(no_command STATUS 2 STDERR "no command given")
moltra_case(unknown_command STATUS 2 ARGS frobnicate STDERR "unknown command 'frobnicate'")
moltra_case(unknown_option STATUS 2 ARGS nest examples/nest/job.json --colour red
  STDERR "^moltra: nest: unknown option --colour\n$")
moltra_case(option_without_value STATUS 2 ARGS nest examples/nest/job.json --mode
  STDERR "option --mode needs a value")
moltra_case(option_not_numeric STATUS 2 ARGS nest examples/nest/job.json --mode fast
  STDERR "--mode: not a whole number: 'fast'")
# A long option may be shortened to a prefix that no other option has; an
# exact name wins over longer ones (--tool beside --toolpath).
moltra_case(option_abbreviated STATUS 2 ARGS nest examples/nest/job.json --ord=sideways
  STDERR "^moltra: nest: --order must be 'area' or 'input', not 'sideways'\n$")
moltra_case(option_abbreviated_value_apart STATUS 0 ARGS gcode --po ${D}/tiny.post --toolp ${D}/tiny.csv
  --tool 2 STDOUT "^\\(START\\)\n")
moltra_case(option_abbreviated_repeated STATUS 2 ARGS vectric --post examples/vectric/example.pp
  --toolpath examples/vectric/toolpath.csv --jo TOOLNAME=6mm --jo DATE
  STDERR "^moltra: vectric: --job takes NAME=VALUE on one line, not 'DATE'\n$")
moltra_case(option_ambiguous STATUS 2 ARGS nest examples/nest/job.json --tab 3
  STDERR "^moltra: nest: option --tab is ambiguous: --tabs, --tab-width, --tab-height\n$")
# A misspelt option is named with the one most likely meant.
moltra_case(option_misspelt STATUS 2 ARGS nest examples/nest/job.json --sheet-widht 100
  STDERR "^moltra: nest: unknown option --sheet-widht \\(did you mean --sheet-width\\?\\)\n$")
moltra_case(option_letters_swapped STATUS 2 ARGS gcode --post ${D}/tiny.post --otu x.nc
  STDERR "^moltra: gcode: unknown option --otu \\(did you mean --out\\?\\)\n$")
moltra_case(option_empty_output STATUS 2 ARGS findspot examples/findspot/job.json --out=
  STDERR "^moltra: an output file name is empty\n$")
moltra_case(option_one_dash STATUS 2 ARGS findspot examples/findspot/job.json -mode 1
  STDERR "^moltra: findspot: unknown option -mode \\(did you mean --mode\\?\\)\n$")
moltra_case(option_unknown_short STATUS 2 ARGS gcode ${D}/tiny.post -x 1
  STDERR "^moltra: gcode: unknown option -x\n$")
# A word like a negative number is no option.
moltra_case(positional_like_number STATUS 1 ARGS post-info -.5 STDERR "^moltra: -.5: cannot read: ")
# A short option takes its value attached too.
moltra_case(option_value_attached STATUS 0 ARGS gcode --post ${D}/tiny.post --toolpath ${D}/tiny.csv
  -o@OUT@/tiny.nc STDERR "wrote [^\n]*/tiny.nc: [0-9]+ lines\n$")
moltra_case(option_value_attached_missing STATUS 2 ARGS gcode --post ${D}/tiny.post --toolpath ${D}/tiny.csv -o
  STDERR "^moltra: gcode: option -o needs a value\n$")

# An output that is one of the inputs, by its own name, through a link, by
# another path or as standard input, is refused and the input is kept.
set(COPIES ${OUT_ROOT}/input_copies)
add_test(NAME moltra_input_copies COMMAND ${CMAKE_COMMAND} -DDIR=${COPIES}
  -DSOURCE=${PROJECT_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/make_input_copies.cmake)
set_tests_properties(moltra_input_copies PROPERTIES LABELS moltra FIXTURES_SETUP moltra_input_copies)
set(EXAMPLE_JOB ../../../examples/nest/job.json)  # relative to the golden folder
set(EXAMPLE_POST ../../../examples/gcode/router.post)
set(REFUSED "; give the output another name \\(nothing is written\\)\n$")
foreach(case
    "out_onto_job~nest,${COPIES}/job.json,--out,${COPIES}/job.json~${COPIES}/job.json: this output is also an input of this run~${EXAMPLE_JOB}~${COPIES}/job.json"
    "svg_onto_job_by_link~nest,${COPIES}/job.json,--svg,${COPIES}/job-link.json~${COPIES}/job-link.json: this output is the input ${COPIES}/job.json \\(the same file\\)~${EXAMPLE_JOB}~${COPIES}/job.json"
    "toolpath_onto_job_by_other_path~nest,${COPIES}/job.json,--toolpath,${COPIES}/sub/../job.json,--tool-diameter,6,--depth,1,--safe-z,5,--feed,900,--spindle,9000~${COPIES}/sub/../job.json: this output is the input ${COPIES}/job.json \\(the same file\\)~${EXAMPLE_JOB}~${COPIES}/job.json"
    "out_onto_stdin_job~nest,-,--out,${COPIES}/job.json~${COPIES}/job.json: this output is the file read as standard input~${EXAMPLE_JOB}~${COPIES}/job.json"
    "gcode_onto_post~gcode,--post,${COPIES}/router.post,--toolpath,${COPIES}/router.csv,-o${COPIES}/router.post~${COPIES}/router.post: this output is also an input of this run~${EXAMPLE_POST}~${COPIES}/router.post"
    "gcode_onto_post_by_hard_link~gcode,--post,${COPIES}/router.post,--toolpath,${COPIES}/router.csv,--out,${COPIES}/router-hard.post~${COPIES}/router-hard.post: this output is the input ${COPIES}/router.post \\(the same file\\)~${EXAMPLE_POST}~${COPIES}/router.post"
    "vectric_onto_toolpath~vectric,--post,tests/vectric/data/ouplan__Ouplan_NC_ARCS.pp,--toolpath,${COPIES}/toolpath.csv,--safe-z,5,-o,${COPIES}/toolpath.csv~${COPIES}/toolpath.csv: this output is also an input of this run~../../../examples/vectric/toolpath.csv~${COPIES}/toolpath.csv"
    "findspot_onto_job~findspot,${COPIES}/findspot.json,--out,${COPIES}/findspot.json~${COPIES}/findspot.json: this output is also an input of this run~../../../examples/findspot/job.json~${COPIES}/findspot.json")
  string(REPLACE "~" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 arguments)
  list(GET parts 2 message)
  list(GET parts 3 kept)
  list(GET parts 4 input)
  string(REPLACE "," ";" arguments "${arguments}")
  set(stdin "")
  if(name STREQUAL "out_onto_stdin_job")
    set(stdin STDIN ${COPIES}/job.json)
  endif()
  moltra_case(output_${name} STATUS 2 ARGS ${arguments} ${stdin} STDERR "^moltra: ${message}${REFUSED}"
    GOLDEN ${kept} GOLDEN_OF ${input} REQUIRES moltra_input_copies)
endforeach()

# ------------------------------------------------------------------- eval
moltra_case(eval_precedence STATUS 0 ARGS eval 2+3*4 STDOUT "^14\n$")
moltra_case(eval_parentheses STATUS 0 ARGS eval "(2+3)*4" STDOUT "^20\n$")
moltra_case(eval_variables STATUS 0 ARGS eval "(ZS - ZB) / 2" ZS=5 zb=-18 STDOUT "^11.5\n$")
moltra_case(eval_leading_minus STATUS 0 ARGS eval -2*3 STDOUT "^-6\n$")
moltra_case(eval_division_by_zero STATUS 0 ARGS eval 10/0 STDOUT "^0\n$")
moltra_case(eval_comparison STATUS 0 ARGS eval "0.1+0.2 = 0.3" STDOUT "^1\n$")
moltra_case(eval_bad_value STATUS 2 ARGS eval x*2 x=abc STDERR "eval: x: not a number: 'abc'")
moltra_case(eval_bad_pair STATUS 2 ARGS eval x*2 x STDERR "must be written NAME=VALUE")
moltra_case(eval_no_expression STATUS 2 ARGS eval STDERR "usage: moltra eval")
# What the lenient evaluator leaves out is named (the value is still printed).
moltra_case(eval_unread_rest STATUS 0 ARGS eval "3 # 4" STDOUT "^3\n$"
  STDERR "^moltra: eval: warning: not read: '# 4' \\(the value is of '3'\\)\n$")
moltra_case(eval_unread_function STATUS 0 ARGS eval "sqrt(4)" STDOUT "^0\n$"
  STDERR "not read: '\\(4\\)' \\(the value is of 'sqrt'\\)")
moltra_case(eval_unread_exponent STATUS 0 ARGS eval 1e3 STDOUT "^1\n$" STDERR "not read: 'e3'")
moltra_case(eval_unread_second_comparison STATUS 0 ARGS eval "1 < 2 < 0" STDOUT "^1\n$"
  STDERR "not read: '< 0' \\(the value is of '1 < 2'\\)")
moltra_case(eval_skipped_bytes STATUS 0 ARGS eval "(2+3]*4" STDOUT "^14\n$"
  STDERR "^moltra: eval: warning: skipped, not part of the expression: '\\]'\n$")
moltra_case(eval_read_whole STATUS 0 ARGS eval "2*(3+x)" x=1 STDOUT "^8\n$" STDERR "^$")
moltra_case(eval_library_failure STATUS 3 ARGS eval 1 FAKE fail
  STDERR "mt_cam_eval failed: internal failure \\(-4\\)")

# -------------------------------------------------------------- post-info
moltra_case(post_info_empty STATUS 0 ARGS post-info tests/tools/data/empty.post GOLDEN post_info_empty.txt
  GOLDEN_OF stdout STDERR "^moltra: post-info: warning: tests/tools/data/empty.post holds no sections \\(a section starts with a line such as \\$10\\)")
moltra_case(post_info_vectric_post STATUS 0 ARGS post-info ${PROJECT_SOURCE_DIR}/examples/vectric/example.pp STDERR "example.pp holds no sections")
moltra_case(post_info_sections_no_warning STATUS 0 ARGS post-info ${D}/tiny.post STDERR "^$")
moltra_case(post_info_sections STATUS 0 ARGS post-info ${D}/tiny.post
  STDOUT "  0 sections            6 .*\nsummary:\nSEC=10,12,15,17,25,80\n")
moltra_case(post_info_missing_file STATUS 1 ARGS post-info ${D}/nothere.post
  STDERR "nothere.post: cannot read: No such file or directory")
moltra_case(post_info_protocol STATUS 0 ARGS post-info ${D}/empty.post FAKE ok
  STDOUT " 24 drill_cycles        24 .*\nsummary:\nSEC=\n$")
moltra_case(post_info_never_fits STATUS 3 ARGS post-info ${D}/empty.post FAKE bufs
  STDERR "mt_cam_parse_probe failed: result does not fit \\(-2\\)")
moltra_case(post_info_library_failure STATUS 3 ARGS post-info ${D}/empty.post FAKE fail
  STDERR "mt_cam_parse_probe failed: internal failure")

# ------------------------------------------------------------------ gcode
set(TINY --post ${D}/tiny.post --toolpath)
moltra_case(gcode_tiny STATUS 0 ARGS gcode ${TINY} ${D}/tiny.csv
  STDOUT "^\\(START\\)\n\\(SETUP\\)\n\\(TOOL\\)\nG0 Z5(\\.0+)?\n\\(END1\\)\n\\(END2\\)\n$")
moltra_case(gcode_option_overrides_settings STATUS 0 ARGS gcode ${TINY} ${D}/tiny.csv --safe-z 7.5
  STDOUT "\nG0 Z7\\.50*\n")
moltra_case(gcode_to_file STATUS 0 ARGS gcode ${TINY} ${D}/tiny.csv -o @OUT@/tiny.nc
  STDOUT "^$" STDERR "wrote .*tiny.nc: 6 lines")
moltra_case(gcode_all_record_types STATUS 0 ARGS gcode --post ${D}/tiny_moves.post --toolpath ${D}/all_types.csv
  STDOUT "^\\(START\\)\n")
moltra_case(gcode_no_safe_height STATUS 2 ARGS gcode ${TINY} ${D}/no_settings.csv
  STDERR "no safe height: give --safe-z or a #settings line")
moltra_case(gcode_unknown_type STATUS 1 ARGS gcode ${TINY} ${D}/bad_type.csv
  STDERR "bad_type.csv:3: unknown record type 'Drill' \\(expected ToolChange, Rapid, LinearFrom, Linear, Arc, Position, DrillHole or 0 to 6\\)")
moltra_case(gcode_type_number_out_of_range STATUS 1 ARGS gcode ${TINY} ${D}/bad_type_number.csv
  STDERR "bad_type_number.csv:2: unknown record type 9 ")
moltra_case(gcode_control_characters STATUS 1 ARGS gcode ${TINY} ${D}/control_characters.csv
  STDERR "control_characters.csv:2: unknown record type 'Ra\\?\\[2Jpid'")
moltra_case(gcode_non_numeric_field STATUS 1 ARGS gcode ${TINY} ${D}/non_numeric.csv
  STDERR "non_numeric.csv:2: field 3 \\(d1\\): not a number: 'abc'")
moltra_case(gcode_too_many_numbers STATUS 1 ARGS gcode ${TINY} ${D}/too_many_numbers.csv
  STDERR "too_many_numbers.csv:2: too many numbers: 13 \\(at most 12\\)")
moltra_case(gcode_bad_settings STATUS 1 ARGS gcode ${TINY} ${D}/bad_settings.csv
  STDERR "bad_settings.csv:1: #settings field 2: not a number: 'zero'")
moltra_case(gcode_unknown_setting STATUS 1 ARGS gcode ${TINY} ${D}/unknown_setting.csv
  STDERR "unknown_setting.csv:1: #settings: unknown setting 'speed'")
moltra_case(gcode_missing_post STATUS 1 ARGS gcode --post ${D}/nothere.post --toolpath ${D}/tiny.csv
  STDERR "nothere.post: cannot read")
moltra_case(gcode_missing_option STATUS 2 ARGS gcode --post ${D}/tiny.post STDERR "usage: moltra gcode")
moltra_case(gcode_bad_option_value STATUS 2 ARGS gcode ${TINY} ${D}/tiny.csv --feed fast
  STDERR "--feed: not a number: 'fast'")
# Every number read must be finite and make sense for its field.
moltra_case(gcode_nonfinite_field STATUS 1 ARGS gcode ${TINY} ${D}/nonfinite.csv
  STDERR "nonfinite.csv:2: field 2 \\(d0\\): not a finite number: 'NaN'")
moltra_case(gcode_out_of_range_field STATUS 1 ARGS gcode ${TINY} ${D}/out_of_range.csv
  STDERR "out_of_range.csv:2: field 5 \\(d3\\): out of range: '1e309'")
moltra_case(gcode_negative_feed STATUS 1 ARGS gcode ${TINY} ${D}/negative_feed.csv
  STDERR "negative_feed.csv:2: field 5 \\(d3, feed\\): must be above 0, not -100")
moltra_case(gcode_fractional_tool STATUS 1 ARGS gcode ${TINY} ${D}/fractional_tool.csv
  STDERR "fractional_tool.csv:2: field 2 \\(d0, tool number\\): must be a whole number, 0 or more, not 2.5")
moltra_case(gcode_nonfinite_setting STATUS 1 ARGS gcode ${TINY} ${D}/nonfinite_setting.csv
  STDERR "nonfinite_setting.csv:1: #settings safe_z: not a finite number: 'inf'")
moltra_case(gcode_nonfinite_option STATUS 2 ARGS gcode ${TINY} ${D}/tiny.csv --feed nan
  STDERR "^moltra: gcode: --feed: not a finite number: 'nan'\n$")
moltra_case(gcode_negative_spindle_option STATUS 2 ARGS gcode ${TINY} ${D}/tiny.csv --spindle=-1
  STDERR "^moltra: gcode: --spindle: must not be negative, not -1\n$")
# A safe height at or below the stock top (Z 0) would make every rapid move
# inside the stock, and a cutting feed of 0 a move that never ends: both are
# refused, naming the #settings field, the option or the record's field.
# Each row, its fields joined by '~': case name, command, exit status, the
# toolpath's lines (joined by '|'), extra options, the message.
set(UNSAFE_JOBS
  "gcode_safe_z_below_stock~gcode~1~#settings safe_z=-5|Rapid,50,50~~unsafe.csv:1: #settings safe_z: must be above the stock top \\(Z 0\\), not -5\n$"
  "gcode_safe_z_at_stock_top~gcode~1~#settings 0|Rapid,50,50~~unsafe.csv:1: #settings field 1: must be above the stock top \\(Z 0\\), not 0\n$"
  "gcode_safe_z_option_below_stock~gcode~2~#settings safe_z=5|Rapid,50,50~--safe-z=-5~^moltra: gcode: --safe-z: must be above the stock top \\(Z 0\\), not -5\n$"
  "gcode_zero_feed_setting~gcode~1~#settings safe_z=5, feed_rate=0|Rapid,50,50~~unsafe.csv:1: #settings feed_rate: must be above 0, not 0\n$"
  "gcode_zero_feed_option~gcode~2~#settings safe_z=5|Rapid,50,50~--feed=0~^moltra: gcode: --feed: must be above 0, not 0\n$"
  "gcode_zero_feed_linear~gcode~1~#settings safe_z=5|Rapid,0,0|Linear,0,0,-1,0~~unsafe.csv:3: field 5 \\(d3, feed\\): must be above 0, not 0\n$"
  "gcode_missing_feed_linear~gcode~1~#settings safe_z=5|Linear,10,0,-1~~unsafe.csv:2: field 5 \\(d3, feed\\): must be above 0, not given\n$"
  "gcode_zero_feed_linear_from~gcode~1~#settings safe_z=5|LinearFrom,0,0,10,0,-1,0.0~~unsafe.csv:2: field 7 \\(d5, feed\\): must be above 0, not 0.0\n$"
  "gcode_zero_feed_arc~gcode~1~#settings safe_z=5|Arc,20,10,-1,5,0,0,15,10,0,0,0,1~~unsafe.csv:2: field 12 \\(d10, feed\\): must be above 0, not 0\n$"
  "gcode_zero_feed_hole~gcode~1~#settings safe_z=5|DrillHole,40,40,2,40,40,-10,0,0~~unsafe.csv:2: field 8 \\(d6, feed\\): must be above 0, not 0\n$"
  "vectric_safe_z_below_stock~vectric~1~#settings safe_z=-5|rapid,50,50,-5~~unsafe.csv:1: #settings safe_z: must be above the stock top \\(Z 0\\), not -5\n$"
  "vectric_safe_z_at_stock_top~vectric~1~#settings 18000,1,0|rapid,50,50,5~~unsafe.csv:1: #settings field 3: must be above the stock top \\(Z 0\\), not 0\n$"
  "vectric_safe_z_option_below_stock~vectric~2~#settings safe_z=5|rapid,50,50,5~--safe-z=-5~^moltra: vectric: --safe-z: must be above the stock top \\(Z 0\\), not -5\n$"
  "vectric_zero_feed~vectric~1~#settings safe_z=5|rapid,0,0,5|feed,0,0,-1,0~~unsafe.csv:3: field 5 \\(v3, feed\\): must be above 0, not 0\n$"
  "vectric_missing_feed~vectric~1~#settings safe_z=5|feed,0,0,-1~~unsafe.csv:2: field 5 \\(v3, feed\\): must be above 0, not given\n$"
  "vectric_zero_feed_arc~vectric~1~#settings safe_z=5|arc,20,10,-1,5,0,0,1~~unsafe.csv:2: field 7 \\(v5, feed\\): must be above 0, not 0\n$")
foreach(row IN LISTS UNSAFE_JOBS)
  string(REPLACE "~" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 command)
  list(GET row 2 status)
  list(GET row 3 lines)
  list(GET row 4 extra)
  list(GET row 5 message)
  string(REPLACE "|" "\n" lines "${lines}")
  file(WRITE ${MOLTRA_CASES}/${name}/unsafe.csv "${lines}\n")
  if(command STREQUAL "gcode")
    set(post ${D}/tiny.post)
  else()
    set(post ${PROJECT_SOURCE_DIR}/examples/vectric/example.pp)
  endif()
  moltra_case(${name} STATUS ${status} ARGS ${command} --post ${post}
    --toolpath ${MOLTRA_CASES}/${name}/unsafe.csv ${extra} -o @OUT@/out.nc
    STDERR "${message}" ABSENT @OUT@/out.nc)
endforeach()
moltra_case(vectric_nonfinite_field STATUS 1 ARGS vectric --post ${PROJECT_SOURCE_DIR}/examples/vectric/example.pp --toolpath ${D}/nonfinite_moves.csv
  STDERR "nonfinite_moves.csv:2: field 4 \\(v2\\): not a finite number: 'nan'")
moltra_case(vectric_negative_feed STATUS 1 ARGS vectric --post ${PROJECT_SOURCE_DIR}/examples/vectric/example.pp --toolpath ${D}/negative_feed_moves.csv
  STDERR "negative_feed_moves.csv:2: field 5 \\(v3, feed\\): must be above 0, not -600")
moltra_case(vectric_nonfinite_option STATUS 2 ARGS vectric --post ${PROJECT_SOURCE_DIR}/examples/vectric/example.pp --toolpath ${D}/example_moves.csv
  --safe-z -inf STDERR "^moltra: vectric: --safe-z: not a finite number: '-inf'\n$")
moltra_case(vectric_fractional_tool_option STATUS 2 ARGS vectric --post ${PROJECT_SOURCE_DIR}/examples/vectric/example.pp --toolpath ${D}/example_moves.csv
  --tool 1.5 STDERR "^moltra: vectric: --tool: must be a whole number, 0 or more, not 1.5\n$")
moltra_case(eval_nonfinite_value STATUS 2 ARGS eval x*2 x=inf STDERR "eval: x: not a finite number: 'inf'")
moltra_case(gcode_failure_keeps_output STATUS 1 ARGS gcode ${TINY} ${D}/bad_type.csv -o @OUT@/prog.nc
  KEEP @OUT@/prog.nc STDERR "unknown record type")
moltra_case(gcode_padded_rows STATUS 0 ARGS gcode ${TINY} ${D}/padded_rows.csv FAKE ok
  STDOUT "^G0 Z5\n$")
moltra_case(gcode_messages STATUS 0 ARGS gcode ${TINY} ${D}/tiny.csv FAKE ok
  STDOUT "^G0 Z5\n$" STDERR "^message: first message\nmessage: second message\n$")
moltra_case(gcode_messages_in_english STATUS 0 ARGS gcode ${TINY} ${D}/tiny.csv -o @OUT@/prog.nc FAKE english
  STDERR "^message: Post dung \\[FEED\\] chua ho tro. \\(in English: The post uses \\[FEED\\], which is not supported.\\)\nmessage: GOTO nhan 7 khong ton tai. \\(in English: GOTO label 7 does not exist.\\)\nmessage: something new\nwrote [^\n]*prog.nc: 1 lines\n$")
# A program that holds an address letter without a value is not written;
# the one line of the failure gives the messages that explain it, each with
# its English meaning.
moltra_case(gcode_word_without_value STATUS 1 ARGS gcode --post ${D}/unknown_feed_word.post
  --toolpath ${D}/rapid_and_cut.csv -o @OUT@/prog.nc ABSENT @OUT@/prog.nc
  STDERR "^moltra: [^\n]*unknown_feed_word.post: line 4 of the program holds the word F without a value: 'G1 X10.000 Y10.000 Z-2.000 F'; the program is not written; message: Post dung \\[FEED\\] chua ho tro. \\(in English: The post uses \\[FEED\\], which is not supported.\\)\n$")
if(Python3_Interpreter_FOUND)
  add_test(NAME moltra_messages_in_english COMMAND ${Python3_EXECUTABLE}
    ${CMAKE_CURRENT_LIST_DIR}/check_messages.py $<TARGET_FILE:moltra> ${PROJECT_SOURCE_DIR})
  set_tests_properties(moltra_messages_in_english PROPERTIES LABELS moltra TIMEOUT 120)
endif()
# A job the library refuses comes with messages that say why: the one
# line of the failure gives them.
moltra_case(gcode_refused_by_library STATUS 1 ARGS gcode ${TINY} ${D}/tiny.csv -o @OUT@/prog.nc FAKE refuse
  ABSENT @OUT@/prog.nc
  STDERR "^moltra: [^\n]*tiny.post: the library refused the job: [^;]*-8\\)?; no program is written; message: Post khong phat [^;]*; message: Post khong viet duoc chuyen dong cua ban ghi 1 o \\$20 - khong tao chuong trinh. \\(in English: The post writes nothing for the move of record 1 in \\$20; no program is made.\\)\n$")
moltra_case(gcode_unwritable_output STATUS 1 ARGS gcode ${TINY} ${D}/tiny.csv -o @OUT@/no/dir/prog.nc
  FAKE ok STDERR "prog.nc: cannot write: No such file or directory")
moltra_case(gcode_never_fits STATUS 3 ARGS gcode ${TINY} ${D}/tiny.csv FAKE bufs
  STDERR "mt_cam_gcode_legacy failed: result does not fit")
moltra_case(gcode_library_failure STATUS 3 ARGS gcode ${TINY} ${D}/tiny.csv -o @OUT@/prog.nc FAKE fail
  ABSENT @OUT@/prog.nc STDERR "mt_cam_gcode_legacy failed: internal failure \\(-4\\)")
if(EXISTS ${PROJECT_SOURCE_DIR}/examples/gcode/router.post AND EXISTS ${PROJECT_SOURCE_DIR}/examples/gcode/router.csv)
  moltra_case(gcode_router_example STATUS 0 ARGS gcode --post examples/gcode/router.post
    --toolpath examples/gcode/router.csv -o @OUT@/router.nc STDERR "wrote .*router.nc: [1-9][0-9]* lines")
endif()

# ---------------------------------------------------------------- vectric
set(EXAMPLE_PP --post ${PROJECT_SOURCE_DIR}/examples/vectric/example.pp --toolpath)
moltra_case(vectric_example STATUS 0 ARGS vectric ${EXAMPLE_PP} ${D}/example_moves.csv -o @OUT@/example.nc
  GOLDEN example.nc GOLDEN_OF @OUT@/example.nc STDERR "wrote .*example.nc: 14 lines")
moltra_case(vectric_example_stdout STATUS 0 ARGS vectric ${EXAMPLE_PP} ${D}/example_moves.csv
  GOLDEN example.nc GOLDEN_OF stdout)
moltra_case(vectric_options_override STATUS 0 ARGS vectric ${EXAMPLE_PP} ${D}/example_moves.csv
  --spindle 12000 --tool 3 --safe-z 8 STDOUT "N20 T3 M6\r\nN30 G0 Z8.000\r\nN40 S12000 M3\r\n")
set(SHARED_GRBL ${MOLTRA_SHARED_DATA}/vectric-posts/superama-grbl__Grbl_CNC_mm.pp)
moltra_shared_exists(${SHARED_GRBL} have_grbl)
if(have_grbl)
  # The example changes tools; this post has no block for that.
  moltra_case(vectric_examples_profile STATUS 1 ARGS vectric --post ${SHARED_GRBL}
    --toolpath examples/vectric/toolpath.csv -o @OUT@/profile.nc ABSENT @OUT@/profile.nc
    STDERR "Grbl_CNC_mm.pp: the post cannot change tools or the spindle speed as")
endif()
set(DERIVED ${PROJECT_SOURCE_DIR}/tests/vectric/data/derived)
moltra_case(vectric_base_post_and_job STATUS 0 ARGS vectric --post ${DERIVED}/derived_mm.pp
  --toolpath ${DERIVED}/moves.csv --job TP_FILENAME=part.nc "--job=TOOLNAME=6 mm end mill"
  STDOUT "^\\(part.nc, 6 mm end mill\\)\n\\(0..20\\)\nM3S12000\nG0X0.000Y0.000Z5.000\n")
moltra_case(vectric_base_post_missing STATUS 1 ARGS vectric --post ${DERIVED}/missing_base_mm.pp
  --toolpath ${DERIVED}/moves.csv -o @OUT@/none.nc ABSENT @OUT@/none.nc
  STDERR "missing_base_mm.pp: its base post absent_mm.pp is not next to it")
moltra_case(vectric_job_without_value STATUS 2 ARGS vectric ${EXAMPLE_PP} ${D}/example_moves.csv
  --job DATE STDERR "vectric: --job takes NAME=VALUE on one line, not 'DATE'")
moltra_case(vectric_unknown_kind STATUS 1 ARGS vectric ${EXAMPLE_PP} ${D}/bad_kind.csv
  STDERR "bad_kind.csv:3: unknown record type 'plunge' \\(expected toolchange, rapid, feed, arc, dwell or 0 to 4\\)")
moltra_case(vectric_kind_number_out_of_range STATUS 1 ARGS vectric ${EXAMPLE_PP} ${D}/bad_kind_number.csv
  STDERR "bad_kind_number.csv:2: unknown record type 5 ")
moltra_case(vectric_too_many_numbers STATUS 1 ARGS vectric ${EXAMPLE_PP} ${D}/too_many_moves.csv
  STDERR "too_many_moves.csv:2: too many numbers: 9 \\(at most 8\\)")
moltra_case(vectric_no_safe_height STATUS 2 ARGS vectric ${EXAMPLE_PP} ${D}/no_settings_moves.csv
  STDERR "vectric: no safe height")
set(INCH_PP ${PROJECT_SOURCE_DIR}/tests/e2e/data/fcch-cnc__LinuxCNC_Arcs_inch.ngc.pp)
moltra_case(vectric_units_option STATUS 0 ARGS vectric --post ${INCH_PP} --toolpath ${D}/example_moves.csv
  --units mm STDOUT "\nG1Z-0.0394F19.7\r\nX0.3937\r\n")
moltra_case(vectric_units_unknown_warns STATUS 0 ARGS vectric --post ${INCH_PP}
  --toolpath ${D}/example_moves.csv STDOUT "\nG1Z-1.0000F500.0\r\n"
  STDERR "^moltra: vectric: warning: the unit of .*example_moves.csv is not known")
moltra_case(vectric_units_bad_option STATUS 2 ARGS vectric --post ${INCH_PP} --toolpath ${D}/example_moves.csv
  --units furlong STDERR "vectric: --units must be mm or inch, not 'furlong'")
moltra_case(vectric_units_setting_and_dwell STATUS 1 ARGS vectric ${EXAMPLE_PP} ${D}/mm_dwell_moves.csv
  STDERR "example.pp: the post has no DWELL_MOVE block for the dwell in")
moltra_case(vectric_own_language_post STATUS 1 ARGS vectric --post ${PROJECT_SOURCE_DIR}/examples/gcode/router.post
  --toolpath ${D}/example_moves.csv STDERR "router.post: not a Vectric post: it has no motion block")
moltra_case(vectric_truncated_post STATUS 1 ARGS vectric --post ${D}/truncated.pp
  --toolpath ${D}/example_moves.csv STDERR "truncated.pp:29: not a Vectric post: a quoted line without its closing quote")
moltra_case(vectric_protocol STATUS 0 ARGS vectric ${EXAMPLE_PP} ${D}/example_moves.csv -o @OUT@/fake.nc
  FAKE ok GOLDEN fake_vectric.nc GOLDEN_OF @OUT@/fake.nc)
moltra_case(vectric_unwritable_output STATUS 1 ARGS vectric ${EXAMPLE_PP} ${D}/example_moves.csv
  -o @OUT@ FAKE ok STDERR "cannot write: is a directory")
moltra_case(vectric_library_failure STATUS 3 ARGS vectric ${EXAMPLE_PP} ${D}/example_moves.csv FAKE fail
  STDERR "mt_gcode_vectric_job failed: internal failure \\(-4\\)")

# ------------------------------------------------------------------- nest
moltra_case(nest_example STATUS 0 ARGS nest examples/nest/job.json --out @OUT@/nest.json --svg @OUT@/nest.svg
  STDOUT "pieces placed: 12 of 12\nsheets: 1\nsheet 1: 12 pieces, utilisation [0-9.]+%\ntime: " SETUP nest_example)
moltra_check_nest(nest_example_check nest_example ${OUT_ROOT}/nest_example/nest.json
  ${OUT_ROOT}/nest_example/nest.svg --pieces 12 --placed 12 --sheets 1)
moltra_case(nest_compacted STATUS 0 ARGS nest examples/nest/job.json --mode 0 --compact 3
  --out @OUT@/nest.json --svg @OUT@/nest.svg --order input STDOUT "pieces placed: 12 of 12" SETUP nest_compacted)
moltra_check_nest(nest_compacted_check nest_compacted ${OUT_ROOT}/nest_compacted/nest.json
  ${OUT_ROOT}/nest_compacted/nest.svg --placed 12)
moltra_case(nest_shelves STATUS 0 ARGS nest examples/nest/job.json --mode 4
  --out @OUT@/nest.json --svg @OUT@/nest.svg SETUP nest_shelves)
moltra_check_nest(nest_shelves_check nest_shelves ${OUT_ROOT}/nest_shelves/nest.json
  ${OUT_ROOT}/nest_shelves/nest.svg --placed 12)
# A piece left unplaced: its own exit status, the outputs still written,
# the piece listed with the reason.
moltra_case(nest_mirrored STATUS 4 ARGS nest ${D}/mirrored_job.json --out @OUT@/nest.json --svg @OUT@/nest.svg
  STDOUT "pieces placed: 4 of 5\n.*not placed: 1\n  too big: 1 of 1, larger than the sheet\n"
  STDERR "^moltra: nest: 1 of 5 pieces not placed\n$" SETUP nest_mirrored)
moltra_check_nest(nest_mirrored_check nest_mirrored ${OUT_ROOT}/nest_mirrored/nest.json
  ${OUT_ROOT}/nest_mirrored/nest.svg --pieces 5 --placed 4 --job ${MOLTRA_TEST_DATA}/mirrored_job.json)
moltra_check_picture(picture_unplaced nest_mirrored ${OUT_ROOT}/nest_mirrored/nest.svg
  ${OUT_ROOT}/nest_mirrored/nest.json picture_unplaced.png)
moltra_check_picture(picture_example nest_example ${OUT_ROOT}/nest_example/nest.svg
  ${OUT_ROOT}/nest_example/nest.json picture_example.png)
# Eleven sheets: in rows that keep the picture's aspect and every label
# readable at its own size; each piece labelled with its copy (from 0, as in
# the JSON), size, rotation and id; one PDF page per sheet with its title
# block; with --svg-per-sheet one picture per sheet in the same colours.
set(ELEVEN ${OUT_ROOT}/nest_eleven_sheets)
if(MOLTRA_TEST_CAIRO_FOUND)
  # (The job named relative to the source folder, as the title blocks show it.)
  moltra_case(nest_eleven_sheets STATUS 0 ARGS nest tests/tools/data/eleven_sheets.json --out @OUT@/nest.json
    --svg @OUT@/nest.svg --pdf @OUT@/nest.pdf --date 2026-05-01
    STDOUT "sheets: 11\n.*wrote [^\n]*/nest.pdf\n" SETUP nest_eleven_sheets)
  moltra_check_pdf(pdf_eleven_sheets nest_eleven_sheets ${ELEVEN}/nest.pdf ${ELEVEN}/nest.json
    ${ELEVEN}/nest.svg 2026-05-01 ${MOLTRA_GOLDEN}/pdf_eleven_sheets.png)
  # Without --date the title blocks give the day the file is written.
  moltra_case(nest_pdf_file_date STATUS 0 ARGS nest ${D}/small_job.json --out @OUT@/nest.json
    --svg @OUT@/nest.svg --pdf @OUT@/nest.pdf SETUP nest_pdf_file_date)
  set(FILE_DATE ${OUT_ROOT}/nest_pdf_file_date)
  moltra_check_pdf(pdf_file_date nest_pdf_file_date ${FILE_DATE}/nest.pdf ${FILE_DATE}/nest.json
    ${FILE_DATE}/nest.svg file -)
  # No sheet used: one page that lists the pieces without a place.
  moltra_case(nest_pdf_no_sheet STATUS 4 ARGS nest ${D}/all_unplaced.json --out @OUT@/nest.json
    --svg @OUT@/nest.svg --pdf @OUT@/nest.pdf --date 2026-12-31 SETUP nest_pdf_no_sheet)
  set(NO_SHEET ${OUT_ROOT}/nest_pdf_no_sheet)
  moltra_check_pdf(pdf_no_sheet nest_pdf_no_sheet ${NO_SHEET}/nest.pdf ${NO_SHEET}/nest.json
    ${NO_SHEET}/nest.svg 2026-12-31 -)
  moltra_case(nest_pdf_same_as_out STATUS 2 ARGS nest ${D}/small_job.json --out @OUT@/a --pdf @OUT@/a
    STDERR "^moltra: nest: --out and --pdf name the same file\n$" ABSENT @OUT@/a)
  foreach(date 2026-02-29 2026-13-01 2026-1-01 26-01-01 2026-01-01x today)
    moltra_case(nest_pdf_bad_date_${date} STATUS 2 ARGS nest ${D}/small_job.json --pdf @OUT@/a.pdf --date ${date}
      STDERR "^moltra: nest: --date: not a date YYYY-MM-DD: '${date}'\n$" ABSENT @OUT@/a.pdf)
  endforeach()
  moltra_case(nest_pdf_leap_day STATUS 0 ARGS nest ${D}/small_job.json --pdf @OUT@/a.pdf --date 2028-02-29)
else()
  moltra_case(nest_eleven_sheets STATUS 0 ARGS nest ${D}/eleven_sheets.json --out @OUT@/nest.json
    --svg @OUT@/nest.svg STDOUT "sheets: 11\n" SETUP nest_eleven_sheets)
  moltra_case(nest_pdf_unavailable STATUS 2 ARGS nest ${D}/small_job.json --pdf @OUT@/a.pdf
    STDERR "^moltra: nest: --pdf is not available: this moltra was built without cairo \\(libcairo2-dev\\)\n$"
    ABSENT @OUT@/a.pdf)
endif()
moltra_check_picture(picture_eleven_sheets nest_eleven_sheets ${ELEVEN}/nest.svg ${ELEVEN}/nest.json -
  --all-labelled --ids)
moltra_check_nest(nest_eleven_sheets_check nest_eleven_sheets ${ELEVEN}/nest.json ${ELEVEN}/nest.svg
  --placed 56 --sheets 11)
moltra_case(nest_eleven_per_sheet STATUS 0 ARGS nest ${D}/eleven_sheets.json --out @OUT@/nest.json
  --svg @OUT@/nest.svg --svg-per-sheet
  STDOUT "wrote [^\n]*/nest-sheet1.svg\n.*wrote [^\n]*/nest-sheet11.svg\n$"
  ABSENT @OUT@/nest.svg @OUT@/nest-sheet12.svg @OUT@/nest-unplaced.svg SETUP nest_eleven_per_sheet)
if(Python3_Interpreter_FOUND)
  foreach(sheet 0 3 10)
    math(EXPR number "${sheet} + 1")
    add_test(NAME moltra_picture_per_sheet_${sheet} COMMAND ${Python3_EXECUTABLE}
      ${CMAKE_CURRENT_LIST_DIR}/check_picture.py ${MOLTRA_CHROMIUM}
      ${OUT_ROOT}/nest_eleven_per_sheet/nest-sheet${number}.svg ${OUT_ROOT}/nest_eleven_per_sheet/nest.json -
      --sheet ${sheet} --all-labelled --colours-of ${ELEVEN}/nest.svg)
    set_tests_properties(moltra_picture_per_sheet_${sheet} PROPERTIES LABELS moltra TIMEOUT 180
      FIXTURES_REQUIRED "nest_eleven_sheets;nest_eleven_per_sheet")
  endforeach()
endif()
# The pieces without a place get a picture of their own.
moltra_case(nest_unplaced_per_sheet STATUS 4 ARGS nest ${D}/mirrored_job.json --out @OUT@/nest.json
  --svg @OUT@/pic --svg-per-sheet STDOUT "wrote [^\n]*/pic-sheet1\nwrote [^\n]*/pic-unplaced\n$"
  SETUP nest_unplaced_per_sheet)
moltra_check_picture(picture_unplaced_alone nest_unplaced_per_sheet ${OUT_ROOT}/nest_unplaced_per_sheet/pic-unplaced
  ${OUT_ROOT}/nest_unplaced_per_sheet/nest.json - --sheet 1)
moltra_case(nest_svg_per_sheet_without_svg STATUS 2 ARGS nest ${D}/small_job.json --svg-per-sheet
  STDERR "^moltra: nest: --svg-per-sheet needs --svg OUT.svg \\(the files are OUT-sheet1.svg, ...\\)\n$")
moltra_case(nest_svg_per_sheet_to_stdout STATUS 2 ARGS nest ${D}/small_job.json --svg - --svg-per-sheet
  STDERR "give --svg a file name, not '-'")
moltra_case(nest_help_pictures STATUS 0 ARGS nest --help
  STDOUT "--svg OUT.svg .*--svg-per-sheet .*OUT-sheet1.svg.*--pdf OUT.pdf .*--date YYYY-MM-DD ")
moltra_case(nest_date_without_pdf STATUS 2 ARGS nest ${D}/small_job.json --date 2026-05-01
  STDERR "^moltra: nest: --date needs --pdf\n$")

# The benchmark instance whose part types once shared three greens.
if(EXISTS ${MOLTRA_SHARED_DATA}/esicup/json/albano.json)
  moltra_case(nest_albano_picture STATUS 0 ARGS nest ${MOLTRA_SHARED_DATA}/esicup/json/albano.json
    --out @OUT@/nest.json --svg @OUT@/nest.svg SETUP nest_albano_picture)
  moltra_check_picture(picture_albano nest_albano_picture ${OUT_ROOT}/nest_albano_picture/nest.svg
    ${OUT_ROOT}/nest_albano_picture/nest.json - --all-labelled)
endif()
# More part types than a fixed palette holds, each in its own colour.
moltra_case(nest_many_parts STATUS 0 ARGS nest ${D}/many_parts.json --out @OUT@/nest.json --svg @OUT@/nest.svg
  STDOUT "pieces placed: 25 of 25\n" SETUP nest_many_parts)
moltra_check_nest(nest_many_parts_check nest_many_parts ${OUT_ROOT}/nest_many_parts/nest.json
  ${OUT_ROOT}/nest_many_parts/nest.svg --placed 25)
moltra_check_picture(picture_many_parts nest_many_parts ${OUT_ROOT}/nest_many_parts/nest.svg
  ${OUT_ROOT}/nest_many_parts/nest.json picture_many_parts.png)
# Hundreds of part types still get a colour each (the hues come back near
# themselves after 233 steps).
moltra_case(nest_300_parts STATUS 0 ARGS nest ${D}/300_parts.json --out @OUT@/nest.json --svg @OUT@/nest.svg
  STDOUT "pieces placed: 300 of 300\n" SETUP nest_300_parts)
if(Python3_Interpreter_FOUND)
  add_test(NAME moltra_picture_300_colours COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_picture.py
    - ${OUT_ROOT}/nest_300_parts/nest.svg ${OUT_ROOT}/nest_300_parts/nest.json -)
  set_tests_properties(moltra_picture_300_colours PROPERTIES LABELS moltra FIXTURES_REQUIRED nest_300_parts)
endif()
# A part that fits the sheet but not within its margin says so.
moltra_case(nest_unplaced_by_margin STATUS 4 ARGS nest ${D}/margin_job.json --out @OUT@/nest.json
  STDOUT "not placed: 1\n  wide: 1 of 1, larger than the sheet within its margin\n"
  STDERR "^moltra: nest: 1 of 2 pieces not placed\n$")
# Nothing fits: no sheet is used, and the picture still shows every piece.
moltra_case(nest_all_unplaced STATUS 4 ARGS nest ${D}/all_unplaced.json --out @OUT@/nest.json --svg @OUT@/nest.svg
  STDOUT "pieces placed: 0 of 3\nsheets: 0\nnot placed: 3\n  panel: 2 of 2, larger than the sheet in every allowed rotation\n  strip: 1 of 1, larger than the sheet\n"
  STDERR "^moltra: nest: 3 of 3 pieces not placed\n$" SETUP nest_all_unplaced)
moltra_check_picture(picture_all_unplaced nest_all_unplaced ${OUT_ROOT}/nest_all_unplaced/nest.svg
  ${OUT_ROOT}/nest_all_unplaced/nest.json picture_all_unplaced.png)
moltra_check_nest(nest_example_transforms nest_example ${OUT_ROOT}/nest_example/nest.json
  ${OUT_ROOT}/nest_example/nest.svg --job ${PROJECT_SOURCE_DIR}/examples/nest/job.json)
moltra_case(nest_benchmark_small STATUS 0 ARGS nest ${D}/benchmark_small.json --out @OUT@/nest.json
  --svg @OUT@/nest.svg STDOUT "pieces placed: 7 of 7\nsheets: 1\nsheet 1: 7 pieces, utilisation [0-9.]+%, length used [0-9.]+\n" SETUP nest_benchmark_small)
moltra_check_nest(nest_benchmark_small_check nest_benchmark_small ${OUT_ROOT}/nest_benchmark_small/nest.json
  ${OUT_ROOT}/nest_benchmark_small/nest.svg --pieces 7 --placed 7 --sheets 1)
foreach(instance shapes0 fu)
  set(file ${MOLTRA_SHARED_DATA}/esicup/json/${instance}.json)
  moltra_shared_exists(${file} have_instance)
  if(have_instance)
    moltra_case(nest_benchmark_${instance} STATUS 0 ARGS nest ${file} --out @OUT@/nest.json
      --svg @OUT@/nest.svg STDOUT "length used" SETUP nest_benchmark_${instance})
    moltra_check_nest(nest_benchmark_${instance}_check nest_benchmark_${instance}
      ${OUT_ROOT}/nest_benchmark_${instance}/nest.json ${OUT_ROOT}/nest_benchmark_${instance}/nest.svg)
  endif()
endforeach()
# Compaction on a strip moves pieces towards its start: on every instance,
# in the default mode and in modes that leave room, it never adds length or
# sheets.
file(GLOB esicup_instances ${MOLTRA_SHARED_DATA}/esicup/json/*.json)
if(NOT esicup_instances)
  moltra_shared_exists(${MOLTRA_SHARED_DATA}/esicup/json/shapes0.json have_instance)
endif()
if(Python3_Interpreter_FOUND AND esicup_instances)
  add_test(NAME moltra_strip_compaction COMMAND ${Python3_EXECUTABLE}
    ${CMAKE_CURRENT_LIST_DIR}/check_compaction.py $<TARGET_FILE:moltra>
    ${OUT_ROOT}/strip_compaction ${esicup_instances})
  set_tests_properties(moltra_strip_compaction PROPERTIES LABELS moltra TIMEOUT 600)
endif()
# Spacing and margin of the job, in job units, in outline and shelf modes.
foreach(mode 1 4)
  moltra_case(nest_spaced_mode${mode} STATUS 0 ARGS nest ${D}/spaced_job.json --mode ${mode} --compact 2
    --out @OUT@/nest.json --svg @OUT@/nest.svg STDOUT "pieces placed: 13 of 13" SETUP nest_spaced_mode${mode})
  moltra_check_nest(nest_spaced_mode${mode}_check nest_spaced_mode${mode}
    ${OUT_ROOT}/nest_spaced_mode${mode}/nest.json ${OUT_ROOT}/nest_spaced_mode${mode}/nest.svg
    --placed 13 --spacing 6 --margin 10)
endforeach()
moltra_case(nest_negative_spacing STATUS 1 ARGS nest ${D}/negative_spacing.json
  STDERR "negative_spacing.json: spacing: must not be negative")
# Without a scale, lengths with decimals get the scale that keeps them exact
# and a note says which: 100.4 by 50.4 panels are placed and cut at their
# size, not rounded to 100 by 50 (then their outlines overlapped).
moltra_case(nest_scale_for_decimals STATUS 0 ARGS nest ${D}/fractional_panels.json --out @OUT@/nest.json
  --svg @OUT@/nest.svg STDOUT "pieces placed: 40 of 40\n"
  STDERR "^moltra: nest: note: the job's lengths have decimals: scale 10 \\(engine units per job unit\\) keeps them exact \\(--scale sets another\\)\n$"
  SETUP nest_scale_for_decimals)
moltra_check_nest(nest_scale_for_decimals_check nest_scale_for_decimals
  ${OUT_ROOT}/nest_scale_for_decimals/nest.json ${OUT_ROOT}/nest_scale_for_decimals/nest.svg
  --placed 40 --scale 10 --job ${MOLTRA_TEST_DATA}/fractional_panels.json --true-outlines)
moltra_case(nest_scale_for_decimals_toolpath STATUS 0 ARGS nest ${D}/fractional_panels.json
  --toolpath @OUT@/cut.csv --tool-diameter 6 --depth 5 --safe-z 5 --feed 1000 --spindle 10000
  STDERR "^moltra: nest: note: [^\n]*scale 10 [^\n]*\nmoltra: nest: warning: [0-9]+ pairs of parts lie closer than the tool diameter 6")
# A scale given wins, and no note is written.
moltra_case(nest_scale_given_wins STATUS 0 ARGS nest ${D}/fractional_panels.json --scale 1 --out @OUT@/nest.json
  --svg @OUT@/nest.svg STDERR "^$" SETUP nest_scale_given_wins)
moltra_check_nest(nest_scale_given_wins_check nest_scale_given_wins
  ${OUT_ROOT}/nest_scale_given_wins/nest.json ${OUT_ROOT}/nest_scale_given_wins/nest.svg --placed 40 --scale 1)
# Lengths no power of ten makes whole get the finest scale within the range.
moltra_case(nest_scale_rounded STATUS 0 ARGS nest ${D}/thirds_job.json --out @OUT@/nest.json --svg @OUT@/nest.svg
  STDERR "^moltra: nest: note: scale 10000 \\(engine units per job unit\\), the finest within the engine's range: lengths are rounded to 0.0001 \\(--scale sets another\\)\n$"
  SETUP nest_scale_rounded)
moltra_check_nest(nest_scale_rounded_check nest_scale_rounded
  ${OUT_ROOT}/nest_scale_rounded/nest.json ${OUT_ROOT}/nest_scale_rounded/nest.svg --placed 6 --scale 10000)
# A job of whole lengths keeps scale 1, without a note.
moltra_case(nest_whole_job_scale STATUS 0 ARGS nest ${D}/two_sheets.json --out @OUT@/nest.json --svg @OUT@/nest.svg
  STDERR "^$" SETUP nest_whole_job_scale)
moltra_check_nest(nest_whole_job_scale_check nest_whole_job_scale
  ${OUT_ROOT}/nest_whole_job_scale/nest.json ${OUT_ROOT}/nest_whole_job_scale/nest.svg --scale 1)

# A job whose quantities are all 0 is an empty result.
moltra_case(nest_zero_quantities STATUS 0 ARGS nest ${D}/zero_quantities.json --out @OUT@/nest.json
  --svg @OUT@/nest.svg STDOUT "^nest: [^\n]*\npieces placed: 0 of 0\nsheets: 0\ntime: " STDERR "^$"
  SETUP nest_zero_quantities)
moltra_check_nest(nest_zero_quantities_check nest_zero_quantities
  ${OUT_ROOT}/nest_zero_quantities/nest.json ${OUT_ROOT}/nest_zero_quantities/nest.svg
  --pieces 0 --placed 0 --sheets 0)
moltra_case(nest_zero_quantities_optimised STATUS 0 ARGS nest ${D}/zero_quantities.json --time 0.2
  STDOUT "pieces placed: 0 of 0\nsheets: 0\n")

# Sizes beyond the engine's range of 2^25 units are refused before any
# engine call, naming the value, the bound and the scale that fits.
moltra_case(nest_sheet_beyond_range STATUS 1 ARGS nest ${D}/huge_sheet.json
  STDERR "huge_sheet.json: sheet width 70000000: 70000000 engine units at scale 1, beyond the engine's range of 33554432 \\(2\\^25\\) units: give --scale 0.4 or less\n$")
moltra_case(nest_part_beyond_range STATUS 1 ARGS nest ${D}/huge_part.json
  STDERR "huge_part.json: part \"beam\" is 40000000 wide: 40000000 engine units at scale 1, beyond the engine's range of 33554432 \\(2\\^25\\) units: give --scale 0.8 or less\n$")
moltra_case(nest_sheet_at_fitting_scale STATUS 0 ARGS nest ${D}/huge_sheet.json --scale 0.4
  STDOUT "pieces placed: 2 of 2\nsheets: 1\n")
# A strip is as long as its pieces need, not all of them side by side: at
# a fine scale it stays within the range.
moltra_case(nest_strip_fine_scale STATUS 0 ARGS nest ${D}/benchmark_many_small.json --scale 1000000
  --out @OUT@/nest.json --svg @OUT@/nest.svg STDOUT "pieces placed: 46 of 46\nsheets: 1\n" SETUP nest_strip_fine_scale)
moltra_check_nest(nest_strip_fine_scale_check nest_strip_fine_scale
  ${OUT_ROOT}/nest_strip_fine_scale/nest.json ${OUT_ROOT}/nest_strip_fine_scale/nest.svg --placed 46 --sheets 1)
moltra_case(nest_strip_fine_scale_lowest STATUS 0 ARGS nest ${D}/benchmark_many_small.json --scale 1000000
  --mode 0 STDOUT "pieces placed: 46 of 46\nsheets: 1\n")
moltra_case(nest_strip_height_beyond_range STATUS 1 ARGS nest ${D}/benchmark_many_small.json --scale 5000000
  STDERR "benchmark_many_small.json: strip height 10: 50000000 engine units at scale 5000000, beyond the engine's range of 33554432 \\(2\\^25\\) units: give --scale 3000000 or less\n$")
# 40 unit squares on a strip 1 high need 40 units of length.
moltra_case(nest_strip_beyond_range STATUS 1 ARGS nest ${D}/benchmark_many_small.json --scale 1000000
  --sheet-height 1
  STDERR "benchmark_many_small.json: the strip its pieces need, 40 long: 40000000 engine units at scale 1000000, beyond the engine's range of 33554432 \\(2\\^25\\) units: give --scale 800000 or less\n$")
foreach(instance albano swim)
  set(file ${MOLTRA_SHARED_DATA}/esicup/json/${instance}.json)
  moltra_shared_exists(${file} have_instance)
  if(have_instance)
    moltra_case(nest_benchmark_${instance}_scale_1000 STATUS 0 ARGS nest ${file} --scale 1000
      --out @OUT@/nest.json --svg @OUT@/nest.svg STDOUT "sheets: 1\n" SETUP nest_benchmark_${instance}_scale_1000)
    moltra_check_nest(nest_benchmark_${instance}_scale_1000_check nest_benchmark_${instance}_scale_1000
      ${OUT_ROOT}/nest_benchmark_${instance}_scale_1000/nest.json
      ${OUT_ROOT}/nest_benchmark_${instance}_scale_1000/nest.svg --sheets 1 --scale 1000)
  endif()
endforeach()

# --threads 0 takes one thread per CPU the process may use (its affinity).
find_program(MOLTRA_TASKSET taskset)
if(MOLTRA_TASKSET)
  add_test(NAME moltra_nest_threads_per_allowed_cpu COMMAND ${MOLTRA_TASKSET} -c 0 $<TARGET_FILE:moltra>
    nest ${MOLTRA_TEST_DATA}/small_job.json --time 0.2 --threads 0)
  set_tests_properties(moltra_nest_threads_per_allowed_cpu PROPERTIES LABELS moltra
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} PASS_REGULAR_EXPRESSION "\nthreads: 1\n")
endif()
moltra_case(nest_threads_shown STATUS 0 ARGS nest ${D}/small_job.json --time 0.2 --threads 2
  STDOUT "\ntime: [0-9.]+ s\nthreads: 2\n")
moltra_case(nest_optimised STATUS 0 ARGS nest ${D}/benchmark_small.json --time 0.3 --seed 3
  --threads 2 --out @OUT@/nest.json --svg @OUT@/nest.svg
  STDOUT "pieces placed: 7 of 7\nsheets: 1\nsheet 1: 7 pieces, utilisation [0-9.]+%, length used [0-9.]+\n"
  SETUP nest_optimised)
moltra_check_nest(nest_optimised_check nest_optimised ${OUT_ROOT}/nest_optimised/nest.json
  ${OUT_ROOT}/nest_optimised/nest.svg --pieces 7 --placed 7 --sheets 1)
moltra_case(nest_optimised_through_library STATUS 0 ARGS nest ${D}/small_job.json --time 5 FAKE ok
  STDOUT "pieces placed: 3 of 3\nsheets: 3\n")
moltra_case(nest_seed_without_time STATUS 2 ARGS nest ${D}/small_job.json --seed 4
  STDERR "nest: --seed and --threads need --time")
moltra_case(nest_time_not_positive STATUS 2 ARGS nest ${D}/small_job.json --time 0
  STDERR "nest: --time must be above 0")
moltra_case(nest_negative_threads STATUS 2 ARGS nest ${D}/small_job.json --time 1 --threads -1
  STDERR "nest: --threads must be 0 to 256")
moltra_case(nest_outputs_through_library STATUS 0 ARGS nest ${D}/small_job.json --out @OUT@/nest.json
  --svg @OUT@/nest.svg --compact 2 FAKE ok STDOUT "pieces placed: 3 of 3\nsheets: 3\n" SETUP nest_fake)
moltra_check_nest(nest_outputs_check nest_fake ${OUT_ROOT}/nest_outputs_through_library/nest.json
  ${OUT_ROOT}/nest_outputs_through_library/nest.svg --pieces 3 --placed 3 --sheets 3)
moltra_case(nest_json_to_stdout STATUS 0 ARGS nest ${D}/small_job.json --out - FAKE ok
  STDOUT "^{\n  \"job\": " STDERR "^nest: .*pieces placed: 3 of 3\n")
moltra_case(nest_bad_json STATUS 1 ARGS nest ${D}/bad_syntax.json
  STDERR "bad_syntax.json:4:[0-9]+: malformed JSON: ")
moltra_case(nest_top_level_array STATUS 1 ARGS nest ${D}/top_level_array.json
  STDERR "top_level_array.json: top level: must be an object")
moltra_case(nest_negative_quantity STATUS 1 ARGS nest ${D}/negative_quantity.json
  STDERR "negative_quantity.json: parts\\[1\\]\\.quantity: must not be negative")
moltra_case(nest_fractional_quantity STATUS 1 ARGS nest ${D}/fractional_quantity.json
  STDERR "parts\\[0\\]\\.quantity: must be a whole number, not 1.5")
moltra_case(nest_non_numeric_width STATUS 1 ARGS nest ${D}/non_numeric_width.json
  STDERR "parts\\[0\\]\\.width: must be a number, not a text")
moltra_case(nest_no_sheet STATUS 1 ARGS nest ${D}/no_sheet.json STDERR "no_sheet.json: no sheet size")
moltra_case(nest_sheet_option STATUS 3 ARGS nest ${D}/no_sheet.json --sheet-width 100 --sheet-height 50
  FAKE fail STDERR "mt_nest_create failed: no nest context")
moltra_case(nest_flat_outline STATUS 1 ARGS nest ${D}/flat_outline.json
  STDERR "parts\\[0\\]\\.outline: encloses no area")
moltra_case(nest_missing_file STATUS 1 ARGS nest ${D}/nothere.json STDERR "nothere.json: cannot read")
moltra_case(nest_bad_mode STATUS 2 ARGS nest ${D}/small_job.json --mode 9
  STDERR "^moltra: nest: --mode must be 0 to 5, not 9\n$")
moltra_case(nest_bad_compact_option STATUS 2 ARGS nest ${D}/small_job.json --compact 5000
  STDERR "^moltra: nest: --compact must be 0 to 1000 passes, not 5000\n$")
# Bad values inside a job are bad input (1) and name the file, the place and the field.
moltra_case(nest_job_bad_mode STATUS 1 ARGS nest ${D}/job_bad_mode.json
  STDERR "^moltra: [^\n]*job_bad_mode.json: mode: must be 0 to 5, not 7\n$")
moltra_case(nest_job_bad_compact STATUS 1 ARGS nest ${D}/job_bad_compact.json
  STDERR "^moltra: [^\n]*job_bad_compact.json: compact: must be 0 to 1000 passes, not -1\n$")
moltra_case(nest_job_overflowing_number STATUS 1 ARGS nest ${D}/job_overflowing_number.json
  STDERR "^moltra: [^\n]*job_overflowing_number.json:3:24: malformed JSON: number out of range: 1e400\n$")
moltra_case(nest_job_nul_byte STATUS 1 ARGS nest ${D}/job_nul_byte.json
  STDERR "^moltra: [^\n]*job_nul_byte.json:5:1: malformed JSON: a NUL byte\n$")
# A key nobody reads is an error naming it and its place: a typo must not
# nest one piece where twenty were asked for.
moltra_case(nest_job_misspelt_key STATUS 1 ARGS nest ${D}/job_misspelt_key.json
  STDERR "^moltra: [^\n]*job_misspelt_key.json: parts\\[1\\]: unknown key \"quantiy\" \\(did you mean \"quantity\"\\?\\)\n$")
moltra_case(nest_job_unknown_sheet_key STATUS 1 ARGS nest ${D}/job_unknown_sheet_key.json
  STDERR "job_unknown_sheet_key.json: sheet: unknown key \"margin_x\"\n$")
moltra_case(nest_job_unknown_top_key STATUS 1 ARGS nest ${D}/job_unknown_top_key.json
  STDERR "job_unknown_top_key.json: top level: unknown key \"shuffle\"\n$")
moltra_case(nest_benchmark_unknown_key STATUS 1 ARGS nest ${D}/benchmark_unknown_key.json
  STDERR "benchmark_unknown_key.json: items\\[0\\].shape: unknown key \"closed\"\n$")
moltra_case(findspot_unknown_key STATUS 1 ARGS findspot ${D}/findspot_unknown_key.json
  STDERR "findspot_unknown_key.json: boxes\\[0\\]: unknown key \"wieght\"\n$")
moltra_case(nest_job_huge_quantity STATUS 1 ARGS nest ${D}/job_huge_quantity.json
  STDERR "parts\\[0\\].quantity: is too large: 10000000000000000000")
moltra_case(nest_benchmark_unknown_shape STATUS 1 ARGS nest ${D}/benchmark_circle.json
  STDERR "items\\[0\\]\\.shape\\.type: \"circle\" is not supported")
moltra_case(nest_benchmark_negative_demand STATUS 1 ARGS nest ${D}/benchmark_negative_demand.json
  STDERR "items\\[1\\]\\.demand: must not be negative")
moltra_case(nest_library_failure STATUS 3 ARGS nest ${D}/small_job.json --out @OUT@/nest.json FAKE fail
  ABSENT @OUT@/nest.json STDERR "mt_nest_create failed: no nest context")
moltra_case(nest_pack_failure STATUS 3 ARGS nest ${D}/small_job.json --svg @OUT@/nest.svg FAKE pack
  ABSENT @OUT@/nest.svg STDERR "mt_nest_pack failed: internal failure \\(-4\\)")
moltra_case(nest_unwritable_output STATUS 1 ARGS nest ${D}/small_job.json --out @OUT@/nest.json
  --svg @OUT@/missing/nest.svg FAKE ok ABSENT @OUT@/nest.json
  STDERR "missing/nest.svg: cannot write: No such file or directory")

# --------------------------------------------------------------- findspot
moltra_case(findspot_example STATUS 0 ARGS findspot examples/findspot/job.json
  GOLDEN findspot_example.json GOLDEN_OF stdout)
moltra_case(findspot_none STATUS 0 ARGS findspot ${D}/findspot_none.json
  STDOUT "\"found\": false")
moltra_case(findspot_generated_candidates STATUS 0 ARGS findspot ${D}/findspot_generated.json
  STDOUT "\"found\": true,\n  \"item\": 0,\n  \"x\": 0,\n  \"y\": 20,\n  \"z\": 0,\n")
moltra_case(findspot_to_file STATUS 0 ARGS findspot examples/findspot/job.json --out @OUT@/spot.json
  GOLDEN findspot_example.json GOLDEN_OF @OUT@/spot.json)
moltra_case(findspot_no_container STATUS 1 ARGS findspot ${D}/findspot_no_container.json
  STDERR "findspot_no_container.json: container: missing")
moltra_case(findspot_bad_box STATUS 1 ARGS findspot ${D}/findspot_bad_box.json
  STDERR "boxes\\[0\\]: must hold 6 to 8 numbers, not 5")
moltra_case(findspot_only_item_out_of_range STATUS 2 ARGS findspot examples/findspot/job.json --only-item 5
  STDERR "^moltra: findspot: --only-item 5 is not below the 2 item sizes\n$")
moltra_case(findspot_bad_mode_option STATUS 2 ARGS findspot examples/findspot/job.json --mode 3
  STDERR "^moltra: findspot: --mode must be 0, 1 or 2, not 3\n$")
# A bad value in a job is bad input (1), naming the file and the field.
moltra_case(findspot_job_bad_mode STATUS 1 ARGS findspot ${D}/findspot_bad_mode.json
  STDERR "^moltra: [^\n]*findspot_bad_mode.json: mode: must be 0, 1 or 2, not 3\n$")
moltra_case(findspot_job_bad_only_item STATUS 1 ARGS findspot ${D}/findspot_bad_only_item.json
  STDERR "^moltra: [^\n]*findspot_bad_only_item.json: only_item: 2 is not below the 2 item sizes\n$")
moltra_case(findspot_flat_item STATUS 1 ARGS findspot ${D}/findspot_flat_item.json
  STDERR "findspot_flat_item.json: items\\[0\\].size_y: must be above 0")
moltra_case(findspot_negative_weight STATUS 1 ARGS findspot ${D}/findspot_negative_weight.json
  STDERR "findspot_negative_weight.json: weight: must not be negative")
moltra_case(findspot_library_failure STATUS 3 ARGS findspot examples/findspot/job.json FAKE fail
  STDERR "mt_findspot failed: internal failure \\(-4\\)")

# The whole result of the example job, reviewed once: it catches changes in
# how the tool turns, mirrors and places parts as well as in the engine.
moltra_case(nest_example_golden STATUS 0 ARGS nest examples/nest/job.json --out @OUT@/nest.json
  GOLDEN nest_example.json GOLDEN_OF @OUT@/nest.json)

# The example profile with a post kept in the repository, reviewed once.
moltra_case(vectric_example_profile_golden STATUS 0 ARGS vectric
  --post tests/vectric/data/ouplan__Ouplan_NC_ARCS.pp --toolpath examples/vectric/toolpath.csv
  -o @OUT@/profile.nc GOLDEN profile_ouplan.nc GOLDEN_OF @OUT@/profile.nc)

# Outputs that are FIFOs, links or kept files, and a standard output that
# cannot be written, all in a temporary folder (check_outputs.py).
if(Python3_Interpreter_FOUND AND UNIX)
  foreach(case fifo fifo_failed_run nest_fifo_and_file link dangling_link permissions stdout_closed
      interrupt_while_writing)
    add_test(NAME moltra_outputs_${case} COMMAND ${Python3_EXECUTABLE}
      ${CMAKE_CURRENT_LIST_DIR}/check_outputs.py $<TARGET_FILE:moltra> ${PROJECT_SOURCE_DIR} ${case})
    set_tests_properties(moltra_outputs_${case} PROPERTIES LABELS moltra TIMEOUT 120)
  endforeach()
endif()

# A long run on a terminal and interrupted (check_terminal.py, with the
# stand-in library's slow packing).
if(Python3_Interpreter_FOUND AND MOLTRA_FAKE_LIBRARY)
  foreach(case progress_on_terminal no_progress_off_terminal interrupt progress_while_searching
               interrupt_search)
    add_test(NAME moltra_terminal_${case} COMMAND ${Python3_EXECUTABLE}
      ${CMAKE_CURRENT_LIST_DIR}/check_terminal.py $<TARGET_FILE:moltra> ${MOLTRA_FAKE_LIBRARY}
      ${PROJECT_SOURCE_DIR} ${case})
    set_tests_properties(moltra_terminal_${case} PROPERTIES LABELS moltra TIMEOUT 120)
  endforeach()
endif()

# From a nest to a program: the toolpath of the nested outlines
# (check_toolpath.py), one file per sheet, and its options.
if(Python3_Interpreter_FOUND)
  foreach(case vectric_profiles gcode_profiles job_to_program smooth_at_coarse_scale)
    add_test(NAME moltra_toolpath_${case} COMMAND ${Python3_EXECUTABLE}
      ${CMAKE_CURRENT_LIST_DIR}/check_toolpath.py $<TARGET_FILE:moltra> ${PROJECT_SOURCE_DIR} ${case})
    set_tests_properties(moltra_toolpath_${case} PROPERTIES LABELS moltra TIMEOUT 120)
  endforeach()
endif()
# The material the tabs leave, measured with shapely (check_tabs.py). The
# interpreter that finds the tool's scripts may lack it; Debian's has it.
if(Python3_Interpreter_FOUND)
  set(MOLTRA_SHAPELY_PYTHON ${Python3_EXECUTABLE})
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import shapely" RESULT_VARIABLE no_shapely
    OUTPUT_QUIET ERROR_QUIET)
  if(no_shapely AND EXISTS /usr/bin/python3)
    set(MOLTRA_SHAPELY_PYTHON /usr/bin/python3)
  endif()
  foreach(case readme_example narrow_tabs many_tabs small_tool_wide_tabs)
    add_test(NAME moltra_tabs_${case} COMMAND ${MOLTRA_SHAPELY_PYTHON}
      ${CMAKE_CURRENT_LIST_DIR}/check_tabs.py $<TARGET_FILE:moltra> ${PROJECT_SOURCE_DIR} ${case})
    set_tests_properties(moltra_tabs_${case} PROPERTIES LABELS moltra TIMEOUT 120)
  endforeach()
endif()
set(PROFILE --tool-diameter 6 --depth 12 --safe-z 5 --feed 1000 --spindle 16000)
moltra_case(nest_toolpath_per_sheet STATUS 0 ARGS nest ${D}/two_sheets.json --toolpath @OUT@/cut.csv ${PROFILE}
  STDOUT "sheets: 2\n.*wrote [^\n]*/cut-sheet1.csv\nwrote [^\n]*/cut-sheet2.csv\n$" ABSENT @OUT@/cut.csv)
# Parts that touch lose an edge to their neighbour's profile: say so.
moltra_case(nest_toolpath_touching_parts STATUS 0 ARGS nest examples/nest/job.json --toolpath @OUT@/cut.csv ${PROFILE}
  STDERR "^moltra: nest: warning: [0-9]+ pairs of parts lie closer than the tool diameter 6: their profiles cut into each other; give the parts that much clearance\n$")
# The job's spacing keeps the profiles apart when the tool is no wider.
moltra_case(nest_toolpath_spacing_enough STATUS 0 ARGS nest ${D}/spaced_job.json --toolpath @OUT@/cut.csv
  --tool-diameter 6 --depth 5 --safe-z 5 --feed 1000 --spindle 10000 STDERR "^$")
moltra_case(nest_toolpath_spacing_too_small STATUS 0 ARGS nest ${D}/spaced_job.json --toolpath @OUT@/cut.csv
  --tool-diameter 8 --depth 5 --safe-z 5 --feed 1000 --spindle 10000
  STDERR "^moltra: nest: warning: [0-9]+ pairs? of parts lie closer than the tool diameter 8")
# The profiles are computed on a finer grid only as far as the engine's
# range allows: a 40 m sheet at scale 1 still gets its toolpath.
moltra_case(nest_toolpath_long_sheet STATUS 0 ARGS nest ${D}/long_sheet.json --toolpath @OUT@/cut.csv ${PROFILE}
  STDOUT "pieces placed: 10 of 10\n.*wrote [^\n]*/cut.csv\n")
moltra_case(nest_toolpath_apart STATUS 0 ARGS nest ${D}/two_sheets.json --toolpath @OUT@/cut.csv ${PROFILE}
  STDERR "^$")
moltra_case(nest_toolpath_many_sheets STATUS 0 ARGS nest ${D}/twenty_sheets.json --toolpath @OUT@/cut.csv ${PROFILE}
  --svg @OUT@/nest.svg --out @OUT@/nest.json STDOUT "sheets: 20\n.*wrote [^\n]*/cut-sheet20.csv\n$")
moltra_case(nest_toolpath_sheets_to_stdout STATUS 1 ARGS nest ${D}/two_sheets.json --toolpath - ${PROFILE}
  STDERR "two_sheets.json: the nest uses 2 sheets: give --toolpath a file name for one toolpath per sheet")
moltra_case(nest_toolpath_needs_depth STATUS 2 ARGS nest ${D}/small_job.json --toolpath @OUT@/cut.csv
  --tool-diameter 6 --safe-z 5 --feed 1000 --spindle 16000 STDERR "^moltra: nest: --toolpath needs --depth\n$")
moltra_case(nest_toolpath_option_alone STATUS 2 ARGS nest ${D}/small_job.json --tabs 3
  STDERR "^moltra: nest: --tabs needs --toolpath\n$")
moltra_case(nest_toolpath_tab_too_high STATUS 2 ARGS nest ${D}/small_job.json --toolpath @OUT@/cut.csv ${PROFILE}
  --tabs 2 --tab-width 5 --tab-height 12 STDERR "^moltra: nest: --tab-height must be below --depth\n$")
# A tab that does not fit on a profile, or tabs that run into each other,
# are refused with the options named; nothing is written.
moltra_case(nest_toolpath_tab_wider_than_profile STATUS 2 ARGS nest ${D}/small_job.json
  --toolpath @OUT@/cut.csv --out @OUT@/nest.json ${PROFILE} --tabs 1 --tab-width 115 --tab-height 4
  STDERR "^moltra: nest: --tab-width 115: no tab that wide fits at \\([^)]*\\) on the profile starting at \\([^)]*\\), 118.847669 long: where the cutter lifts and drops again must lie the tab width and the tool diameter apart, 121\n$"
  ABSENT @OUT@/cut.csv @OUT@/nest.json)
moltra_case(nest_toolpath_tabs_overlap STATUS 2 ARGS nest ${D}/small_job.json
  --toolpath @OUT@/cut.csv ${PROFILE} --tabs 5 --tab-width 20 --tab-height 4
  STDERR "^moltra: nest: --tabs 5 with --tab-width 20: the tabs overlap on the profile starting at \\([^)]*\\), 118.847669 long: each needs the cutter lifted for at least the tab width and the tool diameter, 26, along it\n$"
  ABSENT @OUT@/cut.csv)
# The bridge may take all but a cut of the profile.
moltra_case(nest_toolpath_tabs_just_fit STATUS 0 ARGS nest ${D}/small_job.json
  --toolpath @OUT@/cut.csv ${PROFILE} --tabs 4 --tab-width 20 --tab-height 4)
moltra_case(nest_toolpath_huge_tool STATUS 2 ARGS nest ${D}/small_job.json --toolpath @OUT@/cut.csv
  --tool-diameter 1e300 --depth 12 --safe-z 5 --feed 1000 --spindle 16000
  STDERR "^moltra: nest: --tool-diameter is too large at scale 1\n$" ABSENT @OUT@/cut.csv)
moltra_case(nest_toolpath_unknown_target STATUS 2 ARGS nest ${D}/small_job.json --toolpath @OUT@/cut.csv ${PROFILE}
  --toolpath-for lathe STDERR "--toolpath-for must be 'gcode' or 'vectric', not 'lathe'")
