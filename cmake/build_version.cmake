# Writes the version header: the project's version and, when built from a git tree, the
# commit (with "-dirty" when the tree has changes). Rewrites the header only when it changes,
# so a build without changes compiles nothing.
# Run as: cmake -DSOURCE_DIR=<top> -DVERSION=<x.y.z> -DOUT=<header> -P build_version.cmake

set(commit "")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12 --exclude=*
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    set(commit "")
  endif()
endif()

set(text "// Made at build time by cmake/build_version.cmake.\n#pragma once\n\n#define KAVRON_VERSION \"${VERSION}\"\n// The git commit built, or \"\" when not built from a git tree.\n#define KAVRON_COMMIT \"${commit}\"\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
