# Reads layers.txt, for the build (the library targets and what each links)
# and for the include check (tests/check_layers.cmake).
#
# vkl_read_layers(<file>) sets in the caller's scope:
#   VKL_LAYERS                  the folders, bottom-up
#   VKL_USES_<key>              the folders a folder names as directly below it
#   VKL_FILE_RULES              files with a rule of their own (program entry points)
#   VKL_FILE_USES_<key>         what such a file may use
# where <key> is the folder or file with "/" and "." as "_".

function(vkl_layer_key path out)
  string(REGEX REPLACE "[/.]" "_" key "${path}")
  set(${out} "${key}" PARENT_SCOPE)
endfunction()

# The library target of a layer folder: vkl_ and the folder, "/" as "_".
function(vkl_layer_target folder out)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} "vkl_${name}" PARENT_SCOPE)
endfunction()

function(vkl_read_layers file)
  file(STRINGS "${file}" lines)
  set(layers "")
  set(rules "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^([^: \t]+)[ \t]*:(.*)$")
      message(FATAL_ERROR "${file}: cannot read the line \"${line}\"")
    endif()
    set(name "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" uses)
    separate_arguments(uses UNIX_COMMAND "${uses}")
    foreach(used IN LISTS uses)
      if(NOT used IN_LIST layers)
        message(FATAL_ERROR "${file}: ${name} uses ${used}, which is not a layer listed above it")
      endif()
    endforeach()
    vkl_layer_key("${name}" key)
    if(name MATCHES "\\.[a-z]+$")
      list(APPEND rules "${name}")
      set(VKL_FILE_USES_${key} "${uses}" PARENT_SCOPE)
    else()
      if(name IN_LIST layers)
        message(FATAL_ERROR "${file}: ${name} is listed twice")
      endif()
      list(APPEND layers "${name}")
      set(VKL_USES_${key} "${uses}" PARENT_SCOPE)
    endif()
  endforeach()
  set(VKL_LAYERS "${layers}" PARENT_SCOPE)
  set(VKL_FILE_RULES "${rules}" PARENT_SCOPE)
endfunction()
