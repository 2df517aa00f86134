# Writes the version header: the project's version and, when built from a git tree, the
# commit (with "-dirty" when the tree has changes). Also writes the time that dates what the
# build makes (the manual page, the package's files): SOURCE_DATE_EPOCH when set, else the
# commit's time, else FALLBACK_EPOCH (the changelog's date). Rewrites each file only when it
# changes, so a build without changes makes nothing anew.
# Run as: cmake -DSOURCE_DIR=<top> -DVERSION=<x.y.z> -DOUT=<header> -DEPOCH_OUT=<file>
#               -DFALLBACK_EPOCH=<seconds> -P build_version.cmake

function(write_if_changed file text)
  set(old "")
  if(EXISTS "${file}")
    file(READ "${file}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${file}" "${text}")
  endif()
endfunction()

set(commit "")
set(commit_time "")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12 --exclude=*
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    set(commit "")
  endif()
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT commit_time MATCHES "^[0-9]+$")
    set(commit_time "")
  endif()
endif()

write_if_changed("${OUT}" "// Made at build time by cmake/build_version.cmake.\n#pragma once\n\n#define KAVRON_VERSION \"${VERSION}\"\n// The git commit built, or \"\" when not built from a git tree.\n#define KAVRON_COMMIT \"${commit}\"\n")

if(EPOCH_OUT)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
    if(NOT epoch MATCHES "^[0-9]+$")
      message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${epoch}")
    endif()
  elseif(commit_time)
    set(epoch "${commit_time}")
  else()
    set(epoch "${FALLBACK_EPOCH}")
  endif()
  write_if_changed("${EPOCH_OUT}" "${epoch}\n")
endif()
