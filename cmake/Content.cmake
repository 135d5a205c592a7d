# Syllabus lessons and content sets of the staged asset folder, compiled at
# build time from readable sources by the tools lsn_compile and cnt_build
# (their sources document the formats; assets/source/README.md sums them up):
#   assets/source/lessons/*.txt             -> resources/lescont/0<n>.LSN,
#                                              resources/lescont_sp/0<n>.LSN
#   assets/source/contents/en/<n>*.txt      -> resources/contents/0<n>.CNT
#   assets/source/contents/sp/<n>*.txt      -> resources/contents_sp/0<n>.CNT
#   assets/source/strings/strings.txt       -> strings/en/strings.xml,
#                                              strings/sp/strings.xml (str_build)
# A fault in a source fails the build with its file and line. A folder that
# is missing or empty makes nothing.
#
#   tolva_lesson_sources(<source folder> <staged folder>)
#       every *.txt of the source folder, compiled together into the folder
#       below the staged asset folder and its Spanish twin "<folder>_sp" (which
#       the tool keeps: definition files no source makes any more are removed);
#   tolva_content_sets(<source folder> <staged folder>)
#       each *.txt of the source folder, named by its set number ("9005.txt",
#       "9005_key_hints.txt"), built into 0<n>.CNT below the staged folder;
#   tolva_string_tables(<source file>)
#       the string table of each language, strings/<language>/strings.xml.
#
# The syllabus check runs as the test syllabus_check over the lesson sources
# and the built sets, with the word lists and the drills' phrase lists of both
# languages; without lesson sources it is skipped.

function(tolva_lesson_sources source_folder staged_folder)
  file(GLOB sources CONFIGURE_DEPENDS ${source_folder}/*.txt)
  list(SORT sources)
  if(NOT sources)
    # Definition files of sources that are gone.
    if(NOT TOLVA_STAGED_ASSETS_OWN)
      return()
    endif()
    file(GLOB staged LIST_DIRECTORIES false ${TOLVA_STAGED_ASSETS}/${staged_folder}/*.LSN
         ${TOLVA_STAGED_ASSETS}/${staged_folder}_sp/*.LSN)
    foreach(file IN LISTS staged)
      if(NOT IS_SYMLINK ${file})
        file(REMOVE ${file})
      endif()
    endforeach()
    return()
  endif()
  string(MAKE_C_IDENTIFIER "${staged_folder}" stamp_name)
  tolva_generated_file(${CMAKE_BINARY_DIR}/lesson_sources/${stamp_name}.stamp
    COMMAND lsn_compile -o ${TOLVA_STAGED_ASSETS}/${staged_folder} --stamp @OUTPUT@ ${sources}
    DEPENDS lsn_compile ${sources})
endfunction()

function(tolva_content_sets source_folder staged_folder)
  file(GLOB sources CONFIGURE_DEPENDS ${source_folder}/*.txt)
  list(SORT sources)
  set(outputs "")
  foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME)
    if(NOT name MATCHES "^0*([0-9]+)([^0-9].*)?\\.txt$")
      message(FATAL_ERROR "${source}: a content set source is named by its set number, as 9005_key_hints.txt")
    endif()
    set(output ${staged_folder}/0${CMAKE_MATCH_1}.CNT)
    if(CMAKE_MATCH_1 IN_LIST TOLVA_TOOL_MADE_SETS)
      message(FATAL_ERROR "${source}: content set ${CMAKE_MATCH_1} is made by content_gen (cmake/GeneratedContent.cmake)")
    endif()
    if(output IN_LIST outputs)
      message(FATAL_ERROR "${source}: a second source of content set ${CMAKE_MATCH_1} in ${source_folder}")
    endif()
    list(APPEND outputs ${output})
    tolva_generated_asset(${output} COMMAND cnt_build -o @OUTPUT@ ${source} DEPENDS cnt_build ${source})
  endforeach()
  # Sets whose source is gone (content_gen's sets have none).
  if(NOT TOLVA_STAGED_ASSETS_OWN)
    return()
  endif()
  file(GLOB staged LIST_DIRECTORIES false ${TOLVA_STAGED_ASSETS}/${staged_folder}/*.CNT)
  foreach(file IN LISTS staged)
    file(RELATIVE_PATH path ${TOLVA_STAGED_ASSETS} ${file})
    get_filename_component(name ${file} NAME)
    string(REGEX REPLACE "^0*([0-9]+)\\.CNT$" "\\1" number "${name}")
    if(NOT IS_SYMLINK ${file} AND NOT path IN_LIST outputs AND NOT number IN_LIST TOLVA_TOOL_MADE_SETS)
      file(REMOVE ${file})
    endif()
  endforeach()
endfunction()

function(tolva_string_tables source)
  if(NOT EXISTS ${source})
    return()
  endif()
  foreach(language en sp)
    tolva_generated_asset(strings/${language}/strings.xml
      COMMAND str_build --language ${language} -o @OUTPUT@ ${source} DEPENDS str_build ${source})
  endforeach()
endfunction()

set(TOLVA_LESSON_SOURCES ${PROJECT_SOURCE_DIR}/assets/source/lessons)
tolva_lesson_sources(${TOLVA_LESSON_SOURCES} resources/lescont)
tolva_content_sets(${PROJECT_SOURCE_DIR}/assets/source/contents/en resources/contents)
tolva_content_sets(${PROJECT_SOURCE_DIR}/assets/source/contents/sp resources/contents_sp)
tolva_string_tables(${PROJECT_SOURCE_DIR}/assets/source/strings/strings.txt)

# The words of the lessons' texts: those of each language's word list (the
# system's, and for Spanish forms the words hunspell accepts) without the
# words its block list names.
file(GLOB lesson_sources CONFIGURE_DEPENDS ${TOLVA_LESSON_SOURCES}/*.txt)
set(TOLVA_LESSON_WORDS_SP ${CMAKE_BINARY_DIR}/generated_content/lesson_words_sp.txt)
if(lesson_sources)
  tolva_generated_file(${TOLVA_LESSON_WORDS_SP}
    COMMAND sh ${PROJECT_SOURCE_DIR}/tools/lesson_words.sh ${TOLVA_HUNSPELL} es_ES @OUTPUT@ ${lesson_sources}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/lesson_words.sh ${lesson_sources})
endif()

if(TOLVA_BUILD_TESTS)
  add_test(NAME syllabus_check
    COMMAND syllabus_check ${TOLVA_LESSON_SOURCES} ${TOLVA_STAGED_ASSETS}
            --words-en ${TOLVA_WORD_LIST_EN} --block-en ${TOLVA_CONTENT_SOURCES}/en/lists/blocklist.txt
            --words-sp ${TOLVA_WORD_LIST_SP} --words-sp ${TOLVA_LESSON_WORDS_SP}
            --block-sp ${TOLVA_CONTENT_SOURCES}/sp/lists/blocklist.txt
            --phrases-en ${TOLVA_CONTENT_SOURCES}/en/lists/phrases.txt
            --phrases-sp ${TOLVA_CONTENT_SOURCES}/sp/lists/phrases.txt)
  set_tests_properties(syllabus_check PROPERTIES SKIP_RETURN_CODE 77)

  # The tools on the fixtures of the tests: sound sources build, and a broken
  # one fails with its file, line and message.
  set(fixtures ${PROJECT_SOURCE_DIR}/tests/data/tutor)
  set(tool_output ${CMAKE_BINARY_DIR}/content_tool_tests)
  # Runs a tool and prints its exit status after what it printed (a line
  # break, not a semicolon, ends the first command: CMake splits lists at ";").
  set(run_tool sh -c "\"$0\" \"$@\" 2>&1\necho \"exit status $?\"")
  add_test(NAME lsn_compile_builds_lessons
    COMMAND ${run_tool} $<TARGET_FILE:lsn_compile> -o ${tool_output}/lescont --stamp ${tool_output}/lessons.stamp
            ${fixtures}/lesson_sources/placement.txt ${fixtures}/lesson_sources/lessons.txt)
  set_tests_properties(lsn_compile_builds_lessons PROPERTIES
    PASS_REGULAR_EXPRESSION "^lsn_compile: 4 lesson files in [^\n]*/lescont and [^\n]*/lescont_sp\nexit status 0\n$")
  add_test(NAME lsn_compile_reports_source_lines
    COMMAND ${run_tool} $<TARGET_FILE:lsn_compile> -o ${tool_output}/broken_lescont ${fixtures}/lesson_sources/broken.txt)
  set_tests_properties(lsn_compile_reports_source_lines PROPERTIES
    PASS_REGULAR_EXPRESSION "/broken.txt:5: unknown field \"colour\"\n.*exit status 1\n$")
  add_test(NAME cnt_build_builds_a_set
    COMMAND ${run_tool} $<TARGET_FILE:cnt_build> -o ${tool_output}/09005.CNT
            ${fixtures}/content_sources/9005_key_hints.txt)
  set_tests_properties(cnt_build_builds_a_set PROPERTIES PASS_REGULAR_EXPRESSION "^exit status 0\n$")
  add_test(NAME cnt_build_reports_source_lines
    COMMAND ${run_tool} $<TARGET_FILE:cnt_build> -o ${tool_output}/broken.CNT ${fixtures}/content_sources/broken.txt)
  set_tests_properties(cnt_build_reports_source_lines PROPERTIES
    PASS_REGULAR_EXPRESSION "/broken.txt:[0-9]+: curly quote U\\+201C[^\n]*\n.*exit status 1\n$")
  file(MAKE_DIRECTORY ${tool_output}/no_lessons)
  add_test(NAME syllabus_check_skips_without_lessons
    COMMAND syllabus_check ${tool_output}/no_lessons ${TOLVA_STAGED_ASSETS})
  set_tests_properties(syllabus_check_skips_without_lessons PROPERTIES
    PASS_REGULAR_EXPRESSION "no syllabus to check")

  # The free prose (passages, stories, transcriptions, dictations) and the
  # guide pages, spelled with hunspell; words it does not know are listed in
  # tests/data/assets/spelling_<language>.txt.
  add_test(NAME prose_spelling
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/assets/prose_spelling.sh ${TOLVA_STAGED_ASSETS}
            ${PROJECT_SOURCE_DIR}/tests/data/assets)
  set_tests_properties(prose_spelling PROPERTIES TIMEOUT 600)
endif()

# The credits of the credits screen, credits/en.txt and credits/sp.txt, made
# by credits_build from assets/source/credits.tsv. The test credits_source
# checks the source against the installed packages and, where the program is
# built, against the libraries it links.
set(TOLVA_CREDITS_SOURCE ${PROJECT_SOURCE_DIR}/assets/source/credits.tsv)
foreach(language en sp)
  tolva_generated_asset(credits/${language}.txt
    COMMAND credits_build --language ${language} -o @OUTPUT@ ${TOLVA_CREDITS_SOURCE}
    DEPENDS credits_build ${TOLVA_CREDITS_SOURCE})
endforeach()
if(TOLVA_BUILD_TESTS)
  if(TOLVA_SANITIZE)
    add_test(NAME credits_source
      COMMAND bash ${PROJECT_SOURCE_DIR}/tests/assets/credits_source.sh ${TOLVA_CREDITS_SOURCE})
  else()
    add_test(NAME credits_source
      COMMAND bash ${PROJECT_SOURCE_DIR}/tests/assets/credits_source.sh ${TOLVA_CREDITS_SOURCE} $<TARGET_FILE:tolva>)
  endif()
  # Mark-up in a name fails the tool with its file and line, and writes nothing.
  set(credits_output ${CMAKE_BINARY_DIR}/content_tool_tests/broken_credits.txt)
  add_test(NAME credits_build_reports_source_lines
    COMMAND sh -c "\"$0\" \"$@\" 2>&1\necho \"exit status $?\"\ntest -e \"$4\" && echo written"
            $<TARGET_FILE:credits_build> --language en -o ${credits_output}
            ${PROJECT_SOURCE_DIR}/tests/data/assets/broken_credits.tsv)
  set_tests_properties(credits_build_reports_source_lines PROPERTIES
    PASS_REGULAR_EXPRESSION "^[^\n]*/broken_credits.tsv:4: \"A <b>bold</b> name\" holds one of < > [^\n]*\nexit status 1\n$")
endif()
