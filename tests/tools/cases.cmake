# The cases of the moltra tool tests (see tests.cmake for moltra_case).
set(D @DATA@)
set(CHECK_NEST ${CMAKE_CURRENT_LIST_DIR}/check_nest.py)
find_package(Python3 COMPONENTS Interpreter)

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
moltra_case(no_command STATUS 2 STDERR "no command given")
moltra_case(unknown_command STATUS 2 ARGS frobnicate STDERR "unknown command 'frobnicate'")
moltra_case(unknown_option STATUS 2 ARGS nest examples/nest/job.json --colour red
  STDERR "^moltra: nest: unknown option --colour\n$")
moltra_case(option_without_value STATUS 2 ARGS nest examples/nest/job.json --mode
  STDERR "option --mode needs a value")
moltra_case(option_not_numeric STATUS 2 ARGS nest examples/nest/job.json --mode fast
  STDERR "--mode: not a whole number: 'fast'")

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
moltra_case(eval_library_failure STATUS 3 ARGS eval 1 FAKE fail
  STDERR "mt_cam_eval failed: internal failure \\(-4\\)")

# -------------------------------------------------------------- post-info
moltra_case(post_info_empty STATUS 0 ARGS post-info tests/tools/data/empty.post GOLDEN post_info_empty.txt
  GOLDEN_OF stdout)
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
moltra_case(gcode_all_record_types STATUS 0 ARGS gcode ${TINY} ${D}/all_types.csv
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
  STDERR "negative_feed.csv:2: field 5 \\(d3, feed\\): must not be negative, not -100")
moltra_case(gcode_fractional_tool STATUS 1 ARGS gcode ${TINY} ${D}/fractional_tool.csv
  STDERR "fractional_tool.csv:2: field 2 \\(d0, tool number\\): must be a whole number, 0 or more, not 2.5")
moltra_case(gcode_nonfinite_setting STATUS 1 ARGS gcode ${TINY} ${D}/nonfinite_setting.csv
  STDERR "nonfinite_setting.csv:1: #settings safe_z: not a finite number: 'inf'")
moltra_case(gcode_nonfinite_option STATUS 2 ARGS gcode ${TINY} ${D}/tiny.csv --feed nan
  STDERR "^moltra: gcode: --feed: not a finite number: 'nan'\n$")
moltra_case(gcode_negative_spindle_option STATUS 2 ARGS gcode ${TINY} ${D}/tiny.csv --spindle=-1
  STDERR "^moltra: gcode: --spindle: must not be negative, not -1\n$")
moltra_case(vectric_nonfinite_field STATUS 1 ARGS vectric --post ${D}/example.pp --toolpath ${D}/nonfinite_moves.csv
  STDERR "nonfinite_moves.csv:2: field 4 \\(v2\\): not a finite number: 'nan'")
moltra_case(vectric_negative_feed STATUS 1 ARGS vectric --post ${D}/example.pp --toolpath ${D}/negative_feed_moves.csv
  STDERR "negative_feed_moves.csv:2: field 5 \\(v3, feed\\): must not be negative, not -600")
moltra_case(vectric_nonfinite_option STATUS 2 ARGS vectric --post ${D}/example.pp --toolpath ${D}/example_moves.csv
  --safe-z -inf STDERR "^moltra: vectric: --safe-z: not a finite number: '-inf'\n$")
moltra_case(vectric_fractional_tool_option STATUS 2 ARGS vectric --post ${D}/example.pp --toolpath ${D}/example_moves.csv
  --tool 1.5 STDERR "^moltra: vectric: --tool: must be a whole number, 0 or more, not 1.5\n$")
moltra_case(eval_nonfinite_value STATUS 2 ARGS eval x*2 x=inf STDERR "eval: x: not a finite number: 'inf'")
moltra_case(gcode_failure_keeps_output STATUS 1 ARGS gcode ${TINY} ${D}/bad_type.csv -o @OUT@/prog.nc
  KEEP @OUT@/prog.nc STDERR "unknown record type")
moltra_case(gcode_padded_rows STATUS 0 ARGS gcode ${TINY} ${D}/padded_rows.csv FAKE ok
  STDOUT "^G0 Z5\n$")
moltra_case(gcode_messages STATUS 0 ARGS gcode ${TINY} ${D}/tiny.csv FAKE ok
  STDOUT "^G0 Z5\n$" STDERR "^message: first message\nmessage: second message\n$")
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
set(EXAMPLE_PP --post ${D}/example.pp --toolpath)
moltra_case(vectric_example STATUS 0 ARGS vectric ${EXAMPLE_PP} ${D}/example_moves.csv -o @OUT@/example.nc
  GOLDEN example.nc GOLDEN_OF @OUT@/example.nc STDERR "wrote .*example.nc: 14 lines")
moltra_case(vectric_example_stdout STATUS 0 ARGS vectric ${EXAMPLE_PP} ${D}/example_moves.csv
  GOLDEN example.nc GOLDEN_OF stdout)
moltra_case(vectric_options_override STATUS 0 ARGS vectric ${EXAMPLE_PP} ${D}/example_moves.csv
  --spindle 12000 --tool 3 --safe-z 8 STDOUT "N20 T3 M6\r\nN30 G0 Z8.000\r\nN40 S12000 M3\r\n")
set(SHARED_GRBL ${MOLTRA_SHARED_DATA}/vectric-posts/superama-grbl__Grbl_CNC_mm.pp)
if(EXISTS ${SHARED_GRBL})
  moltra_case(vectric_examples_profile STATUS 0 ARGS vectric --post ${SHARED_GRBL}
    --toolpath examples/vectric/toolpath.csv -o @OUT@/profile.nc STDERR "wrote .*profile.nc: [1-9][0-9]* lines")
endif()
moltra_case(vectric_unknown_kind STATUS 1 ARGS vectric ${EXAMPLE_PP} ${D}/bad_kind.csv
  STDERR "bad_kind.csv:3: unknown record type 'plunge' \\(expected toolchange, rapid, feed, arc or 0 to 3\\)")
moltra_case(vectric_kind_number_out_of_range STATUS 1 ARGS vectric ${EXAMPLE_PP} ${D}/bad_kind_number.csv
  STDERR "bad_kind_number.csv:2: unknown record type 4 ")
moltra_case(vectric_too_many_numbers STATUS 1 ARGS vectric ${EXAMPLE_PP} ${D}/too_many_moves.csv
  STDERR "too_many_moves.csv:2: too many numbers: 9 \\(at most 8\\)")
moltra_case(vectric_no_safe_height STATUS 2 ARGS vectric ${EXAMPLE_PP} ${D}/no_settings_moves.csv
  STDERR "vectric: no safe height")
moltra_case(vectric_protocol STATUS 0 ARGS vectric ${EXAMPLE_PP} ${D}/example_moves.csv -o @OUT@/fake.nc
  FAKE ok GOLDEN fake_vectric.nc GOLDEN_OF @OUT@/fake.nc)
moltra_case(vectric_unwritable_output STATUS 1 ARGS vectric ${EXAMPLE_PP} ${D}/example_moves.csv
  -o @OUT@ FAKE ok STDERR "cannot write: is a directory")
moltra_case(vectric_library_failure STATUS 3 ARGS vectric ${EXAMPLE_PP} ${D}/example_moves.csv FAKE fail
  STDERR "mt_gcode_vectric failed: internal failure \\(-4\\)")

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
moltra_case(nest_mirrored STATUS 0 ARGS nest ${D}/mirrored_job.json --out @OUT@/nest.json --svg @OUT@/nest.svg
  STDOUT "pieces placed: 4 of 5\n.*not placed: 1 " SETUP nest_mirrored)
moltra_check_nest(nest_mirrored_check nest_mirrored ${OUT_ROOT}/nest_mirrored/nest.json
  ${OUT_ROOT}/nest_mirrored/nest.svg --pieces 5 --placed 4)
moltra_case(nest_benchmark_small STATUS 0 ARGS nest ${D}/benchmark_small.json --out @OUT@/nest.json
  --svg @OUT@/nest.svg STDOUT "pieces placed: 7 of 7\nsheets: 1\nsheet 1: 7 pieces, utilisation [0-9.]+%, length used [0-9.]+\n" SETUP nest_benchmark_small)
moltra_check_nest(nest_benchmark_small_check nest_benchmark_small ${OUT_ROOT}/nest_benchmark_small/nest.json
  ${OUT_ROOT}/nest_benchmark_small/nest.svg --pieces 7 --placed 7 --sheets 1)
foreach(instance shapes0 fu)
  set(file ${MOLTRA_SHARED_DATA}/esicup/json/${instance}.json)
  if(EXISTS ${file})
    moltra_case(nest_benchmark_${instance} STATUS 0 ARGS nest ${file} --out @OUT@/nest.json
      --svg @OUT@/nest.svg STDOUT "length used" SETUP nest_benchmark_${instance})
    moltra_check_nest(nest_benchmark_${instance}_check nest_benchmark_${instance}
      ${OUT_ROOT}/nest_benchmark_${instance}/nest.json ${OUT_ROOT}/nest_benchmark_${instance}/nest.svg)
  endif()
endforeach()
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
moltra_case(nest_bad_mode STATUS 2 ARGS nest ${D}/small_job.json --mode 9 STDERR "mode must be 0 to 5")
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
  STDERR "only_item 5 is not below the 2 item sizes")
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
  foreach(case fifo fifo_failed_run nest_fifo_and_file link dangling_link permissions stdout_closed)
    add_test(NAME moltra_outputs_${case} COMMAND ${Python3_EXECUTABLE}
      ${CMAKE_CURRENT_LIST_DIR}/check_outputs.py $<TARGET_FILE:moltra> ${PROJECT_SOURCE_DIR} ${case})
    set_tests_properties(moltra_outputs_${case} PROPERTIES LABELS moltra TIMEOUT 120)
  endforeach()
endif()
