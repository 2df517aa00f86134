# Runs clang-tidy with the checks of .clang-tidy (and tests/.clang-tidy) on the C++ of the tree:
# every file of the layers (cmake/layers.cmake) and the tests in the build's compile commands, JOBS at
# once (run-clang-tidy), then fuzz/, which that build leaves out (clang takes the flags of the
# nearest file it has). Any finding fails, as does a check turned off without its reason.
# Run as: cmake -DSOURCE_DIR=<top> -DBUILD_DIR=<build> [-DJOBS=<n>] -P check_tidy.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/layer_rules.cmake)

foreach(program IN ITEMS run-clang-tidy clang-tidy)
  string(MAKE_C_IDENTIFIER "${program}" variable)
  find_program(${variable} ${program})
  if(NOT ${variable})
    message(FATAL_ERROR "${program} not found (Debian package clang-tidy)")
  endif()
endforeach()
if(NOT JOBS)
  set(JOBS 4)
endif()
if(NOT EXISTS ${BUILD_DIR}/compile_commands.json)
  message(FATAL_ERROR "no compile_commands.json in ${BUILD_DIR}")
endif()

# Each check turned off in a .clang-tidy is named in a comment there with its reason.
file(GLOB configs ${SOURCE_DIR}/.clang-tidy ${SOURCE_DIR}/*/.clang-tidy)
foreach(config IN LISTS configs)
  file(READ ${config} text)
  string(REGEX MATCHALL "\n  -[a-z0-9.-]+" turned_off "${text}")
  foreach(check IN LISTS turned_off)
    string(REGEX REPLACE "^\n  -" "" check "${check}")
    if(NOT text MATCHES "\n#   ${check}: ")
      message(FATAL_ERROR "${config} turns ${check} off without saying why (a comment \"#   ${check}: why\")")
    endif()
  endforeach()
endforeach()

string(TIMESTAMP started "%s")
string(REGEX REPLACE "([.+*?^$()|\\[\\]\\\\])" "\\\\\\1" top "${SOURCE_DIR}")
# The layers' top folders (cmake/layers.cmake) and the tests.
set(folders tests)
foreach(layer IN LISTS kavron_layers)
  string(REGEX REPLACE "/.*" "" folder "${layer}")
  list(APPEND folders ${folder})
endforeach()
list(REMOVE_DUPLICATES folders)
list(JOIN folders "|" folders)
# run-clang-tidy always asks for colours, and echoes each command: both are left out here.
execute_process(
  COMMAND ${run_clang_tidy} -p ${BUILD_DIR} -j ${JOBS} -quiet "^${top}/(${folders})/"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
file(GLOB fuzzers ${SOURCE_DIR}/fuzz/*.cpp)
set(fuzz_result 0)
if(fuzzers)
  execute_process(
    COMMAND ${clang_tidy} -p ${BUILD_DIR} -quiet ${fuzzers}
    RESULT_VARIABLE fuzz_result
    OUTPUT_VARIABLE fuzz_output
    ERROR_VARIABLE fuzz_errors)
endif()
string(ASCII 27 escape)
set(said "${output}${errors}${fuzz_output}${fuzz_errors}")
string(REGEX REPLACE "${escape}\\[[0-9;]*m" "" said "${said}")
string(REGEX REPLACE "[^\n]* -quiet [^\n]*\n" "" said "${said}")
string(REGEX REPLACE "[0-9]+ warnings? generated\\.\n" "" said "${said}")
string(REGEX MATCHALL " -quiet " checked "${output}")
list(LENGTH checked checked)
if(checked EQUAL 0)
  message(FATAL_ERROR "no file of ${SOURCE_DIR} in ${BUILD_DIR}/compile_commands.json")
endif()
list(LENGTH fuzzers fuzz_count)
math(EXPR checked "${checked} + ${fuzz_count}")
string(TIMESTAMP finished "%s")
math(EXPR took "${finished} - ${started}")
if(NOT result EQUAL 0 OR NOT fuzz_result EQUAL 0)
  message("${said}")
  message(FATAL_ERROR "clang-tidy found the above (in ${took} s; see .clang-tidy)")
endif()
message(STATUS "clang-tidy: ${checked} files, no findings, in ${took} s (${JOBS} at once)")
