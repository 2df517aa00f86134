# Checks the house style (.clang-format): every C++ file of the tree (the layers', the
# fuzzers', the tests') is as clang-format would leave it; one it would change fails, with
# clang-format's account of where.
# Run as: cmake -DSOURCE_DIR=<top> [-DCLANG_FORMAT=<program>] -P check_code_style.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/layer_rules.cmake)

if(NOT CLANG_FORMAT)
  find_program(CLANG_FORMAT clang-format)
  if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "clang-format not found (Debian package clang-format)")
  endif()
endif()

# The layers' files (cmake/layers.cmake), the fuzzers and the tests.
kavron_layer_files(files)
foreach(folder IN ITEMS fuzz tests)
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.hpp)
  list(APPEND files ${found})
endforeach()
list(SORT files)
list(LENGTH files checked)
if(checked EQUAL 0)
  message(FATAL_ERROR "no C++ files under ${SOURCE_DIR}")
endif()

# Warnings are errors: without -Werror clang-format reports a change and still succeeds.
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "clang-format would change the files named above (run clang-format -i on them)")
endif()
message(STATUS "code style: ${checked} files as clang-format leaves them")
