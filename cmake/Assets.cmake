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

set(TOLVA_STAGED_ASSETS ${CMAKE_BINARY_DIR}/assets)
set(TOLVA_ASSET_OUTPUTS "" CACHE INTERNAL "")

# Older build folders had the staged folder as a link to the repository's
# assets/: generated files must never be written into the sources.
if(IS_SYMLINK ${TOLVA_STAGED_ASSETS})
  file(REMOVE ${TOLVA_STAGED_ASSETS})
endif()
file(MAKE_DIRECTORY ${TOLVA_STAGED_ASSETS})

function(tolva_generated_file output)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "COMMAND;DEPENDS;BYPRODUCTS")
  if(NOT arg_COMMAND)
    message(FATAL_ERROR "tolva_generated_file(${output}): no COMMAND")
  endif()
  list(TRANSFORM arg_COMMAND REPLACE "@OUTPUT@" "${output}")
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
  add_custom_target(tolva_assets ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/assets -DSTAGE=${TOLVA_STAGED_ASSETS}
            -P ${PROJECT_SOURCE_DIR}/cmake/stage_assets.cmake
    DEPENDS ${TOLVA_ASSET_OUTPUTS}
    COMMENT "Staging assets"
    VERBATIM)
endfunction()
