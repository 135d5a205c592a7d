# Voice-over clips and sound effects of the staged asset folder, made at build
# time by tools/make_sound.sh from two readable lists:
#   assets/source/voice/clips.txt   "name | English text | Spanish text"
#                                   -> vo/en/<name>.ogg and vo/sp/<name>.ogg
#   assets/source/sounds/effects.txt "path | sox effects" -> <path>
# The lists are read when CMake configures (an edit to either makes the build
# configure again). Each clip's text goes to a file of its own that is
# rewritten only when it changed, so an edited row makes only its own two
# clips again. Every sound gets an Ogg serial number of its own derived from
# its path, so the output is byte-identical on every build.
#
# The file ${TOLVA_SOUND_MANIFEST} lists, one sound a line, the staged path and
# the tool's arguments that make it (tab-separated): the test that generations
# are identical runs them again.

set(TOLVA_SOUND_TOOL ${PROJECT_SOURCE_DIR}/tools/make_sound.sh)
set(TOLVA_SOUND_SOURCES ${CMAKE_BINARY_DIR}/sound_sources)
set(TOLVA_SOUND_MANIFEST ${TOLVA_SOUND_SOURCES}/manifest.txt)
# The speaking voice of each language folder and the speaking rate (words per
# minute): a little slower than espeak-ng's default, for learners.
set(TOLVA_VOICE_en en-us)
set(TOLVA_VOICE_sp es)
set(TOLVA_VOICE_WPM 150)

foreach(program espeak-ng sox oggenc)
  find_program(TOLVA_PROGRAM_${program} ${program})
  if(NOT TOLVA_PROGRAM_${program})
    message(FATAL_ERROR "${program} not found: install the Debian packages espeak-ng, sox and vorbis-tools "
                        "(tools/setup.sh does)")
  endif()
endforeach()

# tolva_read_sound_list(<file> <field count> <variable>): the rows of a list
# file. Field f (from 1) of row r (from 0) is stored, with the spaces around it
# stripped, in <variable>_<r>_<f> (one variable each, so that a ";" in a text
# stays text), the row's line in <variable>_line_<r>, the number of rows in
# <variable>_count. A row with the wrong number of fields or an empty field
# stops the configuration with the file and line.
function(tolva_read_sound_list file fields variable)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  # The file becomes a CMake list of its lines; ";", "[" and "]" would change
  # how such a list splits, so they stand in as control characters until the
  # fields are taken apart.
  file(READ ${file} content)
  string(ASCII 1 semicolon)
  string(ASCII 2 open)
  string(ASCII 3 close)
  string(REPLACE ";" "${semicolon}" content "${content}")
  string(REPLACE "[" "${open}" content "${content}")
  string(REPLACE "]" "${close}" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(field_regex "^([^|]*)")
  foreach(i RANGE 2 ${fields})
    string(APPEND field_regex "\\|([^|]*)")
  endforeach()
  string(APPEND field_regex "$")
  set(count 0)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "${field_regex}")
      message(FATAL_ERROR "${file}:${number}: a row needs ${fields} fields separated by \"|\"")
    endif()
    foreach(i RANGE 1 ${fields})
      string(STRIP "${CMAKE_MATCH_${i}}" field)
      if(field STREQUAL "")
        message(FATAL_ERROR "${file}:${number}: field ${i} is empty")
      endif()
      string(REPLACE "${semicolon}" ";" field "${field}")
      string(REPLACE "${open}" "[" field "${field}")
      string(REPLACE "${close}" "]" field "${field}")
      set(${variable}_${count}_${i} "${field}" PARENT_SCOPE)
    endforeach()
    set(${variable}_line_${count} ${number} PARENT_SCOPE)
    math(EXPR count "${count} + 1")
  endforeach()
  set(${variable}_count ${count} PARENT_SCOPE)
endfunction()

# tolva_sound_serial(<variable> <path>): the Ogg serial number of a sound, from
# a hash of its staged path (28 bits: positive in every reader).
function(tolva_sound_serial variable path)
  string(MD5 hash "${path}")
  string(SUBSTRING ${hash} 0 7 hash)
  math(EXPR serial "0x${hash}")
  set(${variable} ${serial} PARENT_SCOPE)
endfunction()

# tolva_sound_asset(<path> <kind> <arguments>... DEPENDS <files>...): registers
# one sound made by the tool and adds its line to the manifest.
set(TOLVA_SOUND_MANIFEST_TEXT "")
set(TOLVA_SOUND_PATHS "")
function(tolva_sound_asset path kind)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
  if(path IN_LIST TOLVA_SOUND_PATHS)
    message(FATAL_ERROR "sound ${path} is listed twice")
  endif()
  set(TOLVA_SOUND_PATHS ${TOLVA_SOUND_PATHS} ${path} PARENT_SCOPE)
  tolva_generated_asset(${path}
    COMMAND sh ${TOLVA_SOUND_TOOL} ${kind} @OUTPUT@ ${arg_UNPARSED_ARGUMENTS}
    DEPENDS ${TOLVA_SOUND_TOOL} ${arg_DEPENDS})
  list(JOIN arg_UNPARSED_ARGUMENTS "\t" arguments)
  set(TOLVA_SOUND_MANIFEST_TEXT "${TOLVA_SOUND_MANIFEST_TEXT}${path}\t${kind}\t${arguments}\n" PARENT_SCOPE)
endfunction()

# Writes a file only when its content changes, so that what depends on it is
# not made again for nothing.
function(tolva_write_if_changed file content)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${file} "${content}")
endfunction()

# Voice-over.
set(clip_list ${PROJECT_SOURCE_DIR}/assets/source/voice/clips.txt)
tolva_read_sound_list(${clip_list} 3 clip)
set(clip_names "")
if(clip_count GREATER 0)
  math(EXPR last "${clip_count} - 1")
  foreach(i RANGE ${last})
    set(name ${clip_${i}_1})
    if(NOT name MATCHES "^[0-9a-z_]+$")
      message(FATAL_ERROR "${clip_list}:${clip_line_${i}}: clip name \"${name}\": use small letters, digits and _")
    endif()
    if(name IN_LIST clip_names)
      message(FATAL_ERROR "${clip_list}:${clip_line_${i}}: clip ${name} is listed twice")
    endif()
    list(APPEND clip_names ${name})
    set(column 2)
    foreach(language en sp)
      set(text "${clip_${i}_${column}}")
      math(EXPR column "${column} + 1")
      set(text_file ${TOLVA_SOUND_SOURCES}/vo/${language}/${name}.txt)
      tolva_write_if_changed(${text_file} "${text}\n")
      tolva_sound_serial(serial vo/${language}/${name}.ogg)
      tolva_sound_asset(vo/${language}/${name}.ogg voice ${TOLVA_VOICE_${language}} ${TOLVA_VOICE_WPM} ${serial}
        ${text_file} DEPENDS ${text_file})
    endforeach()
  endforeach()
endif()

# Sound effects.
set(effect_list ${PROJECT_SOURCE_DIR}/assets/source/sounds/effects.txt)
tolva_read_sound_list(${effect_list} 2 effect)
if(effect_count GREATER 0)
  math(EXPR last "${effect_count} - 1")
  foreach(i RANGE ${last})
    set(path ${effect_${i}_1})
    set(effects "${effect_${i}_2}")
    if(NOT path MATCHES "^[0-9a-z_/]+\\.ogg$" OR path MATCHES "^vo/")
      message(FATAL_ERROR "${effect_list}:${effect_line_${i}}: \"${path}\" is no .ogg path of small letters, "
                          "digits, _ and / outside vo/")
    endif()
    separate_arguments(effects UNIX_COMMAND "${effects}")
    tolva_sound_serial(serial ${path})
    tolva_sound_asset(${path} effect ${serial} ${effects})
  endforeach()
endif()

tolva_write_if_changed(${TOLVA_SOUND_MANIFEST} "${TOLVA_SOUND_MANIFEST_TEXT}")

# A clip that left the list leaves the staged folder too (vo/ holds only the
# clips of the list; links into the repository's assets/ are left alone).
set(staged_clips "")
if(TOLVA_STAGED_ASSETS_OWN)
  file(GLOB_RECURSE staged_clips LIST_DIRECTORIES false ${TOLVA_STAGED_ASSETS}/vo/*.ogg)
endif()
foreach(file IN LISTS staged_clips)
  file(RELATIVE_PATH path ${TOLVA_STAGED_ASSETS} ${file})
  if(NOT IS_SYMLINK ${file} AND NOT path IN_LIST TOLVA_SOUND_PATHS)
    file(REMOVE ${file})
  endif()
endforeach()

# Every sound made again, into a temporary folder, is byte-identical to the
# staged one (the build's own generation, in another folder). A step of the
# tool that fails (here espeak-ng, on a missing text) fails the tool and
# leaves no file.
if(TOLVA_BUILD_TESTS)
  # Left to the normal build: sanitizers have nothing of the program's own to
  # watch in it.
  if(NOT TOLVA_SANITIZE)
    add_test(NAME sound_assets_reproducible
      COMMAND bash ${PROJECT_SOURCE_DIR}/tests/assets/sounds_reproducible.sh
              ${TOLVA_SOUND_TOOL} ${TOLVA_SOUND_MANIFEST} ${TOLVA_STAGED_ASSETS})
    set_tests_properties(sound_assets_reproducible PROPERTIES TIMEOUT 1200)
  endif()
  set(failed_sound ${CMAKE_BINARY_DIR}/sound_tool_failure/never.ogg)
  add_test(NAME sound_tool_fails_on_missing_text
    COMMAND sh -c "! sh \"$0\" voice \"$1\" en-us 150 1 \"$1.txt\" && test ! -e \"$1\" && test ! -e \"$1.part\""
            ${TOLVA_SOUND_TOOL} ${failed_sound})
  set_tests_properties(sound_tool_fails_on_missing_text PROPERTIES TIMEOUT 120)
endif()
