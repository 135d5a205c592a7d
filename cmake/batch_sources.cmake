# Run at build time (cmake -P): writes OUTPUT, one translation unit that
# compiles the test sources SOURCES (paths below the repository ROOT) together.
#
# The includes of every source come first, once (an include written relative
# to its source's folder is written from the repository's top); then each
# source is included inside a namespace of its own, so that what the sources
# declare at file scope (constants, helpers, fixtures in their unnamed
# namespaces) cannot clash. A source that must declare in the global
# namespace stays there: one that opens a named namespace at file scope (to
# give a type of the program a printer that GoogleTest finds by its
# namespace, say) or declares something extern there. Such sources come
# last, as they stand. The file is written only when its text changes.
cmake_minimum_required(VERSION 3.24)

set(includes "")
set(wrapped "")
set(unwrapped "")
foreach(source IN LISTS SOURCES)
  get_filename_component(folder ${source} DIRECTORY)
  file(STRINGS ${ROOT}/${source} lines
       REGEX "^(#[ \t]*include[ \t]|namespace[ \t]+[A-Za-z_][A-Za-z0-9_:]*[ \t]*{|extern[ \t])")
  set(global OFF)
  foreach(line IN LISTS lines)
    if(line MATCHES "^(namespace|extern)")
      set(global ON)
      continue()
    endif()
    if(line MATCHES "^#[ \t]*include[ \t]+\"([^\"]+)\"(.*)$")
      set(name ${CMAKE_MATCH_1})
      set(rest "${CMAKE_MATCH_2}")
      if(EXISTS ${ROOT}/${folder}/${name})
        set(line "#include \"${folder}/${name}\"${rest}")
      endif()
    endif()
    if(NOT line IN_LIST includes)
      list(APPEND includes "${line}")
    endif()
  endforeach()
  if(global)
    string(APPEND unwrapped "#include \"${source}\"\n")
  else()
    string(MAKE_C_IDENTIFIER "${source}" id)
    string(APPEND wrapped "namespace tolva_batch_${id} {\n#include \"${source}\"\n}  // namespace tolva_batch_${id}\n")
  endif()
endforeach()
list(JOIN includes "\n" include_text)
set(text "// Made by cmake/batch_sources.cmake: test sources compiled together.\n${include_text}\n\n${wrapped}${unwrapped}")

set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
