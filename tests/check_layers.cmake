# The layer check: every #include "folder/..." in the source folders must
# point at the includer's own layer or one below it (layers.txt). Fails,
# naming file and line, on any include that points up or sideways, and on
# a source folder that layers.txt does not place.
#
#   cmake -DSOURCE_DIR=<checkout> -P tests/check_layers.cmake
cmake_minimum_required(VERSION 3.20)

if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
include("${SOURCE_DIR}/cmake/layers.cmake")
vkl_read_layers("${SOURCE_DIR}/layers.txt")

# What each layer may include: itself and, through what it uses, every
# layer below. layers.txt lists a layer only after the ones it uses.
function(reach_through uses out)
  set(reach "")
  foreach(used IN LISTS uses)
    vkl_layer_key("${used}" usedKey)
    list(APPEND reach ${REACH_${usedKey}})
  endforeach()
  set(${out} "${reach}" PARENT_SCOPE)
endfunction()
foreach(layer IN LISTS VKL_LAYERS)
  vkl_layer_key("${layer}" key)
  reach_through("${VKL_USES_${key}}" reach)
  set(REACH_${key} ${layer} ${reach})
  list(REMOVE_DUPLICATES REACH_${key})
endforeach()
foreach(file IN LISTS VKL_FILE_RULES)
  vkl_layer_key("${file}" key)
  reach_through("${VKL_FILE_USES_${key}}" FILE_REACH_${key})
endforeach()

# The layer a path lies in: the longest layer folder it starts with.
function(layer_of path out)
  set(best "")
  foreach(layer IN LISTS VKL_LAYERS)
    string(LENGTH "${layer}" length)
    string(LENGTH "${best}" bestLength)
    string(FIND "${path}" "${layer}/" at)
    if(at EQUAL 0 AND length GREATER bestLength)
      set(best "${layer}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# The line of file that holds text, for the message.
function(line_of file text out)
  file(READ "${SOURCE_DIR}/${file}" content)
  string(FIND "${content}" "${text}" at)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX REPLACE "[^\n]" "" newlines "${before}")
  string(LENGTH "${newlines}" count)
  math(EXPR line "${count} + 1")
  set(${out} ${line} PARENT_SCOPE)
endfunction()

set(problems 0)
macro(problem text)
  message("${text}")
  math(EXPR problems "${problems} + 1")
endmacro()

# Every top-level folder with sources must be a layer; tests, benchmarks and
# tools stand above them all and are not checked.
set(notLayers tests bench tools scripts data cmake)
file(GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
foreach(entry IN LISTS entries)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${entry}" OR entry IN_LIST notLayers OR entry MATCHES "^\\."
     OR EXISTS "${SOURCE_DIR}/${entry}/CMakeCache.txt")
    continue()
  endif()
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${entry}/*.h" "${SOURCE_DIR}/${entry}/*.cpp")
  if(sources AND NOT entry IN_LIST VKL_LAYERS)
    problem("${entry}/: a source folder that layers.txt does not place")
  endif()
endforeach()

set(checked 0)
foreach(layer IN LISTS VKL_LAYERS)
  file(GLOB sources RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp" "${SOURCE_DIR}/${layer}/*.inc")
  foreach(file IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    vkl_layer_key("${file}" fileKey)
    vkl_layer_key("${layer}" key)
    if(file IN_LIST VKL_FILE_RULES)
      set(reach ${layer} ${FILE_REACH_${fileKey}})
    else()
      set(reach ${REACH_${key}})
    endif()
    file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" target "${include}")
      layer_of("${target}" targetLayer)
      if(targetLayer STREQUAL "")
        line_of("${file}" "${include}" line)
        problem("${file}:${line}: includes \"${target}\", which lies in no layer")
      elseif(NOT targetLayer IN_LIST reach)
        line_of("${file}" "${include}" line)
        problem("${file}:${line}: includes \"${target}\": ${layer} does not stand on ${targetLayer} (layers.txt)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems GREATER 0)
  message(FATAL_ERROR "${problems} include(s) against the layers")
endif()
message("${checked} files follow the layers")
