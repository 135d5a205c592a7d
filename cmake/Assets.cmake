# The staged asset folder, ${TOLVA_STAGED_ASSETS} (build/assets): what the
# program and the tests read at run time. It merges two kinds of files:
#   - the repository's assets/, linked file by file (a link follows every edit;
#     the staging step adds links for new files and removes those whose file
#     went away, on every build);
#   - files that build-time tools generate, each registered with
#     tolva_generated_asset and made again only when its sources or its tool
#     change.
# A generated file may not have the path of a repository file.
#
#   tolva_generated_asset(<path below the staged folder>
#                         COMMAND <command> [<arguments>...]
#                         DEPENDS <files or targets>...
#                         [BYPRODUCTS <other files the command writes>...])
#
# In the command, @OUTPUT@ stands for the staged file's full path. Naming a
# tool's target in DEPENDS runs the command again whenever the tool is rebuilt.
# tolva_generated_file takes the same arguments with a full output path, for
# generated files that live elsewhere in the build (sources, test data).
# tolva_finish_assets() makes the target tolva_assets, built by default, that
# stages everything registered before it.
#
# A build may read the staged folder of another build folder of the same
# checkout instead (TOLVA_ASSETS_FROM, a build folder; the sanitizer build
# reads build/'s): it then makes nothing that goes into that folder, nor what
# is made from such files, and its target tolva_assets brings the other
# build's staged folder up to date. Configure-time clean-ups of the staged
# folder are the other build's too (TOLVA_STAGED_ASSETS_OWN is OFF).

set(TOLVA_ASSETS_FROM "" CACHE PATH "A build folder whose staged assets this build reads instead of making its own")
if(TOLVA_ASSETS_FROM)
  get_filename_component(TOLVA_ASSETS_FROM ${TOLVA_ASSETS_FROM} ABSOLUTE)
  set(TOLVA_STAGED_ASSETS ${TOLVA_ASSETS_FROM}/assets)
  set(TOLVA_STAGED_ASSETS_OWN OFF)
else()
  set(TOLVA_STAGED_ASSETS ${CMAKE_BINARY_DIR}/assets)
  set(TOLVA_STAGED_ASSETS_OWN ON)
endif()
set(TOLVA_ASSET_OUTPUTS "" CACHE INTERNAL "")
set(TOLVA_ASSETS_LEFT_OUT "" CACHE INTERNAL "")

# Older build folders had the staged folder as a link to the repository's
# assets/: generated files must never be written into the sources.
if(TOLVA_STAGED_ASSETS_OWN)
  if(IS_SYMLINK ${TOLVA_STAGED_ASSETS})
    file(REMOVE ${TOLVA_STAGED_ASSETS})
  endif()
  file(MAKE_DIRECTORY ${TOLVA_STAGED_ASSETS})
elseif(NOT EXISTS ${CMAKE_BINARY_DIR}/assets OR IS_SYMLINK ${CMAKE_BINARY_DIR}/assets)
  # The program looks for assets/ beside it: here, the other build's.
  file(REMOVE ${CMAKE_BINARY_DIR}/assets)
  file(CREATE_LINK ${TOLVA_STAGED_ASSETS} ${CMAKE_BINARY_DIR}/assets SYMBOLIC)
endif()

# Whether a command of a build that reads another's staged folder belongs to
# that build: it names the staged folder, or a file left out before.
function(tolva_left_out variable)
  set(${variable} OFF PARENT_SCOPE)
  if(TOLVA_STAGED_ASSETS_OWN)
    return()
  endif()
  foreach(item IN LISTS ARGN)
    string(FIND "${item}/" "${TOLVA_STAGED_ASSETS}/" at)
    if(at EQUAL 0 OR item IN_LIST TOLVA_ASSETS_LEFT_OUT)
      set(${variable} ON PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

function(tolva_generated_file output)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "COMMAND;DEPENDS;BYPRODUCTS")
  if(NOT arg_COMMAND)
    message(FATAL_ERROR "tolva_generated_file(${output}): no COMMAND")
  endif()
  list(TRANSFORM arg_COMMAND REPLACE "@OUTPUT@" "${output}")
  tolva_left_out(left_out ${output} ${arg_BYPRODUCTS} ${arg_COMMAND} ${arg_DEPENDS})
  if(left_out)
    set(TOLVA_ASSETS_LEFT_OUT ${TOLVA_ASSETS_LEFT_OUT} ${output} ${arg_BYPRODUCTS} CACHE INTERNAL "")
    return()
  endif()
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output} ${arg_BYPRODUCTS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${arg_COMMAND}
    DEPENDS ${arg_DEPENDS}
    COMMENT "Generating ${output}"
    VERBATIM)
  set(TOLVA_ASSET_OUTPUTS ${TOLVA_ASSET_OUTPUTS} ${output} ${arg_BYPRODUCTS} CACHE INTERNAL "")
endfunction()

function(tolva_generated_asset path)
  if(EXISTS ${PROJECT_SOURCE_DIR}/assets/${path})
    message(FATAL_ERROR "generated asset ${path} would hide assets/${path}")
  endif()
  tolva_generated_file(${TOLVA_STAGED_ASSETS}/${path} ${ARGN})
endfunction()

function(tolva_finish_assets)
  if(NOT TOLVA_STAGED_ASSETS_OWN)
    add_custom_target(tolva_assets ALL
      COMMAND ${CMAKE_COMMAND} --build ${TOLVA_ASSETS_FROM} --target tolva_assets
      DEPENDS ${TOLVA_ASSET_OUTPUTS}
      COMMENT "Staging assets in ${TOLVA_ASSETS_FROM}"
      VERBATIM)
    return()
  endif()
  add_custom_target(tolva_assets ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/assets -DSTAGE=${TOLVA_STAGED_ASSETS}
            -P ${PROJECT_SOURCE_DIR}/cmake/stage_assets.cmake
    DEPENDS ${TOLVA_ASSET_OUTPUTS}
    COMMENT "Staging assets"
    VERBATIM)
endfunction()
