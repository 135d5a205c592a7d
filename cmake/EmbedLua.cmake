# Scripts carried inside the program: a Lua source file of the repository is
# compiled at build time by tools/lua_compiler (which also checks it: a script
# that does not compile fails the build) into a binary chunk, written as a
# generated C++ source file that defines the chunk's bytes; the file becomes a
# source of the library that runs the script.
#
#   tolva_embed_lua(<library target> <source .lua, relative to the project>
#                   SYMBOL <array name> CHUNKNAME <name the chunk carries>)
#
# The generated file defines `const uint8_t <SYMBOL>[]` and
# `const size_t <SYMBOL>Size`; the library declares them in a header of its
# own. lua_compiler links only the libraries below every library that embeds
# its output (interpreter, framework, platform), so no library depends on
# itself through the compiler.

function(tolva_embed_lua target source)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SYMBOL;CHUNKNAME" "")
  if(NOT arg_SYMBOL OR NOT arg_CHUNKNAME)
    message(FATAL_ERROR "tolva_embed_lua(${target} ${source}): SYMBOL and CHUNKNAME are required")
  endif()
  get_filename_component(folder ${source} DIRECTORY)
  get_filename_component(base ${source} NAME_WE)
  set(input ${PROJECT_SOURCE_DIR}/${source})
  set(output ${CMAKE_BINARY_DIR}/generated/${folder}/${base}_chunk.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/${folder}
    COMMAND lua_compiler -n ${arg_CHUNKNAME} --cpp ${output} --symbol ${arg_SYMBOL} ${input}
    DEPENDS lua_compiler ${input}
    COMMENT "Compiling the script ${source}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
