# Word lists, key-position sets, practice texts and lesson files made by tools
# from readable sources:
#   content_gen: assets/source/contents/{en,sp}/lists/ and the system's word
#     lists (wamerican, wspanish) -> the word sets 9019, 9022, 9025, 9063,
#     9074-9079, the sets of the key positions 9101-9179, resources/practice.xml,
#     resources/practicenumbers.xml and resources/practice/;
#   mcq_build: assets/source/lesson_files.txt -> resources/speedtest.mcq,
#     resources/empty.mcq and the seed of the custom lessons, resources/custom/.
# The tools document their sources; each writes a stamp, and a file only
# when its bytes change.

# The sets content_gen makes; no hand-written source may give them, and the
# clean-up of cmake/Content.cmake leaves them.
set(TOLVA_TOOL_MADE_SETS 9019 9022 9025 9063)
foreach(first_last "9074;9079" "9101;9133" "9135;9148" "9151;9164" "9166;9179")
  list(GET first_last 0 first)
  list(GET first_last 1 last)
  foreach(n RANGE ${first} ${last})
    list(APPEND TOLVA_TOOL_MADE_SETS ${n})
  endforeach()
endforeach()

set(TOLVA_WORD_LIST_EN /usr/share/dict/american-english)
set(TOLVA_WORD_LIST_SP /usr/share/dict/spanish)
foreach(pair "${TOLVA_WORD_LIST_EN}|wamerican" "${TOLVA_WORD_LIST_SP}|wspanish")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 file)
  list(GET pair 1 package)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} not found: install the Debian package ${package} (tools/setup.sh does)")
  endif()
endforeach()

# The word lists are SCOWL's (English) and a public-domain list (Spanish):
# SCOWL's notice goes with the words made from it.
set(TOLVA_WORD_LIST_NOTICE /usr/share/doc/wamerican/copyright)
tolva_generated_asset(licenses/scowl.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${TOLVA_WORD_LIST_NOTICE} @OUTPUT@ DEPENDS ${TOLVA_WORD_LIST_NOTICE})

# The Spanish word list holds base forms only: the plurals and verb forms of
# the Spanish lists are checked by hunspell's Spanish dictionary.
find_program(TOLVA_HUNSPELL hunspell)
if(NOT TOLVA_HUNSPELL OR NOT EXISTS /usr/share/hunspell/es_ES.dic OR NOT EXISTS /usr/share/hunspell/en_US.dic)
  message(FATAL_ERROR "hunspell and its dictionaries not found: install the Debian packages hunspell, hunspell-en-us "
                      "and hunspell-es (tools/setup.sh does)")
endif()

set(TOLVA_CONTENT_SOURCES ${PROJECT_SOURCE_DIR}/assets/source/contents)
file(GLOB content_lists_sp CONFIGURE_DEPENDS ${TOLVA_CONTENT_SOURCES}/sp/lists/*.txt)
list(SORT content_lists_sp)
file(GLOB_RECURSE content_lists CONFIGURE_DEPENDS ${TOLVA_CONTENT_SOURCES}/*/lists/*.txt)
set(TOLVA_ACCEPTED_SP ${CMAKE_BINARY_DIR}/generated_content/accepted_sp.txt)
tolva_generated_file(${TOLVA_ACCEPTED_SP}
  COMMAND sh -c "cat \"$@\" | \"$0\" -d es_ES -G -i utf-8 > @OUTPUT@.part && mv @OUTPUT@.part @OUTPUT@"
          ${TOLVA_HUNSPELL} ${content_lists_sp}
  DEPENDS ${content_lists_sp})
set(TOLVA_CONTENT_GEN_ARGS --dict-en ${TOLVA_WORD_LIST_EN} --dict-sp ${TOLVA_WORD_LIST_SP}
    --accept-sp ${TOLVA_ACCEPTED_SP} ${TOLVA_CONTENT_SOURCES})
tolva_generated_file(${CMAKE_BINARY_DIR}/generated_content/content_gen.stamp
  COMMAND content_gen -o ${TOLVA_STAGED_ASSETS} --stamp @OUTPUT@ ${TOLVA_CONTENT_GEN_ARGS}
  DEPENDS content_gen ${content_lists} ${TOLVA_CONTENT_SOURCES}/practice.txt
          ${TOLVA_WORD_LIST_EN} ${TOLVA_WORD_LIST_SP} ${TOLVA_ACCEPTED_SP})

set(TOLVA_MCQ_SOURCE ${PROJECT_SOURCE_DIR}/assets/source/lesson_files.txt)
tolva_generated_file(${CMAKE_BINARY_DIR}/generated_content/mcq_build.stamp
  COMMAND mcq_build -o ${TOLVA_STAGED_ASSETS} --stamp @OUTPUT@ ${TOLVA_MCQ_SOURCE}
  DEPENDS mcq_build ${TOLVA_MCQ_SOURCE})

if(TOLVA_BUILD_TESTS)
  # Two generations into fresh folders give the same bytes.
  set(twice ${CMAKE_BINARY_DIR}/generated_twice)
  set(run_twice "out=$0\ntool=$1\nshift\nrm -rf \"$out\" && \"$tool\" -o \"$out/a\" \"$@\" && \"$tool\" -o \"$out/b\" \"$@\" && diff -r \"$out/a\" \"$out/b\"")
  add_test(NAME content_gen_is_repeatable
    COMMAND sh -c "${run_twice}" ${twice}/content $<TARGET_FILE:content_gen> ${TOLVA_CONTENT_GEN_ARGS})
  add_test(NAME mcq_build_is_repeatable
    COMMAND sh -c "${run_twice}" ${twice}/mcq $<TARGET_FILE:mcq_build> ${TOLVA_MCQ_SOURCE})

  # A fault fails the tools with its file, line and message.
  set(fixtures ${PROJECT_SOURCE_DIR}/tests/data/assets)
  set(run_tool sh -c "\"$0\" \"$@\" 2>&1\necho \"exit status $?\"")
  add_test(NAME content_gen_reports_source_lines
    COMMAND ${run_tool} $<TARGET_FILE:content_gen> -o ${twice}/broken --dict-en ${TOLVA_WORD_LIST_EN}
            --dict-sp ${TOLVA_WORD_LIST_SP} ${fixtures}/broken_contents)
  set_tests_properties(content_gen_reports_source_lines PROPERTIES
    PASS_REGULAR_EXPRESSION "/sp/lists/sentences.txt:3: [^\n]* holds a key the course does not teach\n.*exit status 1\n$")
  add_test(NAME mcq_build_reports_source_lines
    COMMAND ${run_tool} $<TARGET_FILE:mcq_build> -o ${twice}/broken ${fixtures}/broken_lessons.txt)
  set_tests_properties(mcq_build_reports_source_lines PROPERTIES
    PASS_REGULAR_EXPRESSION "/broken_lessons.txt:6: \"99\" is no number from 0 to 21\nexit status 1\n$")
endif()
