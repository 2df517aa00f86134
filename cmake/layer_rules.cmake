# Reads cmake/layers.cmake: after include(), kavron_layers lists the layers' folders in the
# order declared, and for each folder F kavron_layer_F_library, kavron_layer_F_dirs and
# kavron_layer_F_uses hold its declaration. kavron_layer_reach(F out) gives every layer F may
# include: those it uses, and theirs in turn.

function(kavron_layer folder library)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DIRS;USES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kavron_layer(${folder}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(folder IN_LIST kavron_layers)
    message(FATAL_ERROR "kavron_layer(${folder}): declared twice")
  endif()
  foreach(used IN LISTS arg_USES)
    if(NOT used IN_LIST kavron_layers)
      message(FATAL_ERROR "kavron_layer(${folder}): uses ${used}, which is not declared above it")
    endif()
  endforeach()
  if(NOT arg_DIRS)
    set(arg_DIRS ${folder})
  endif()
  set(kavron_layers ${kavron_layers} ${folder} PARENT_SCOPE)
  set(kavron_layer_${folder}_library ${library} PARENT_SCOPE)
  set(kavron_layer_${folder}_dirs ${arg_DIRS} PARENT_SCOPE)
  set(kavron_layer_${folder}_uses ${arg_USES} PARENT_SCOPE)
endfunction()

function(kavron_layer_reach folder out)
  set(reach)
  set(pending ${kavron_layer_${folder}_uses})
  while(pending)
    list(POP_FRONT pending next)
    if(NOT next IN_LIST reach)
      list(APPEND reach ${next})
      list(APPEND pending ${kavron_layer_${next}_uses})
    endif()
  endwhile()
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

set(kavron_layers)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

# Every source and header of the declared layers under SOURCE_DIR, relative to it, each once:
# the checks that read the program's code go by the layers, so a new folder is read as soon
# as it is declared.
function(kavron_layer_files out)
  set(files)
  foreach(layer IN LISTS kavron_layers)
    file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.hpp)
    list(APPEND files ${found})
  endforeach()
  list(REMOVE_DUPLICATES files)
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()
