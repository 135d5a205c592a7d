# Run at build time (cmake -P): links every file of SOURCE (the repository's
# assets/, except the readable sources in its source/ folder) at the same path
# below STAGE, and removes the links of STAGE that point into SOURCE at files
# that no longer exist. Generated files of STAGE are real files and are left
# alone.

if(EXISTS ${SOURCE})
  file(GLOB_RECURSE files RELATIVE ${SOURCE} LIST_DIRECTORIES false ${SOURCE}/*)
  # assets/source/ holds the readable sources of generated files, not data.
  list(FILTER files EXCLUDE REGEX "^source/")
  foreach(file IN LISTS files)
    set(link ${STAGE}/${file})
    if(IS_SYMLINK ${link})
      continue()
    endif()
    if(EXISTS ${link})
      message(FATAL_ERROR "staged ${file} is a generated file and a file of assets/ at once")
    endif()
    get_filename_component(folder ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${SOURCE}/${file} ${link} SYMBOLIC)
  endforeach()
endif()

file(GLOB_RECURSE staged LIST_DIRECTORIES false ${STAGE}/*)
foreach(link IN LISTS staged)
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} target)
    string(FIND "${target}" "${SOURCE}/" at)
    if(at EQUAL 0 AND NOT EXISTS ${target})
      file(REMOVE ${link})
    endif()
  endif()
endforeach()
