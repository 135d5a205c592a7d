# tolva_library(name folder...): a static library of every .cpp in the folders.
set(TOLVA_LIBRARIES "" CACHE INTERNAL "")
function(tolva_library name)
  set(sources "")
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")  # program entry points
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC tolva_deps)
  set(TOLVA_LIBRARIES ${TOLVA_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()

# tolva_test_code(target): compiles the target as test code: without
# optimisation (test code runs briefly and compiles in half the time; the code
# under test keeps the build's optimisation) and with line tables only for
# debug information (a failure's stack still names files and lines; the
# objects are a third smaller and link sooner), against GoogleTest, with the
# folders of the build from tests/build_paths.h. Sanitizer builds compile it
# as normal builds do (only the program's own code is instrumented), so the
# compiler cache serves the same objects to both builds.
function(tolva_test_code target)
  set_target_properties(${target} PROPERTIES TOLVA_TEST_CODE ON)
  target_link_libraries(${target} PRIVATE tolva_all GTest::gtest GTest::gmock)
  target_compile_options(${target} PRIVATE -O0 -g1 -include ${PROJECT_SOURCE_DIR}/tests/build_paths.h)
  if(NOT target STREQUAL "tolva_test_paths")
    target_link_libraries(${target} PRIVATE tolva_test_paths)
  endif()
endfunction()

# tolva_batched_sources(target sources...): adds the sources to the target
# compiled TOLVA_TEST_BATCH at a time: each batch is one translation unit,
# made at build time by cmake/batch_sources.cmake, that includes the sources
# by their path below the repository, each inside a namespace of its own. The
# headers, which take most of a test source's compile time (the harnesses'
# inline code, GoogleTest's), are compiled once a batch. A batch holds no path
# of the checkout, so the compiler cache shares it between build folders and
# checkouts. TOLVA_TEST_BATCH=1 compiles every source alone.
set(TOLVA_TEST_BATCH 16 CACHE STRING "Test sources compiled together in one translation unit")
function(tolva_batched_sources target)
  set(sources ${ARGN})
  # BATCHES_ONLY leaves the sources out of the target: other targets of the
  # folder compile them alone.
  set(batches_only OFF)
  if(sources MATCHES "^BATCHES_ONLY;")
    set(batches_only ON)
    list(REMOVE_AT sources 0)
  endif()
  list(SORT sources)
  if(TOLVA_TEST_BATCH LESS_EQUAL 1)
    target_sources(${target} PRIVATE ${sources})
    return()
  endif()
  list(LENGTH sources count)
  set(batch 0)
  set(members "")
  set(member_files "")
  set(index 0)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    list(APPEND members ${relative})
    list(APPEND member_files ${source})
    set(file ${CMAKE_CURRENT_BINARY_DIR}/batches/${target}_${batch}.cpp)
    string(MAKE_C_IDENTIFIER "${relative}" key)
    set_property(TARGET ${target} PROPERTY TOLVA_BATCH_OF_${key} ${file})
    math(EXPR index "${index} + 1")
    list(LENGTH members in_batch)
    if(in_batch EQUAL TOLVA_TEST_BATCH OR index EQUAL count)
      add_custom_command(OUTPUT ${file}
        COMMAND ${CMAKE_COMMAND} -DOUTPUT=${file} -DROOT=${PROJECT_SOURCE_DIR} "-DSOURCES=${members}"
                -P ${PROJECT_SOURCE_DIR}/cmake/batch_sources.cmake
        DEPENDS ${member_files} ${PROJECT_SOURCE_DIR}/cmake/batch_sources.cmake
        COMMENT "Batching ${target} sources (${batch})"
        VERBATIM)
      target_sources(${target} PRIVATE ${file})
      math(EXPR batch "${batch} + 1")
      set(members "")
      set(member_files "")
    endif()
  endforeach()
  if(batches_only)
    return()
  endif()
  # The sources stay in the target for editors; the batches compile them.
  target_sources(${target} PRIVATE ${sources})
  set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

# tolva_test_source_definitions(target source definitions...): compile
# definitions that one test source needs (paths of this build folder, say),
# given to its batch alone: the other batches stay the same in every build.
function(tolva_test_source_definitions target source)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
  string(MAKE_C_IDENTIFIER "${relative}" key)
  get_target_property(batch ${target} TOLVA_BATCH_OF_${key})
  if(NOT batch)
    set(batch ${source})
  endif()
  set_property(SOURCE ${batch} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS ${ARGN})
endfunction()

# tolva_test_program(dir sources...): one test program for the *_test.cpp
# files of one folder of tests/ (tests/render/sound gives render_sound_tests),
# compiled as test code in batches. It is linked at a fixed address, which
# spares each start the relocation of its large data (a third of a sanitized
# program's start-up).
#
# Each program is one CTest test, or a few (<target>_SHARDS, gtest's shards,
# for a program that runs long, so that the parts run side by side), each
# with a time limit for what it runs. A test of its own for each case cost a
# process start and its set-up for each of some 2,900 cases: more than half
# of what the programs spent, and more on a busy machine. A failing case is
# named in the program's output. Sanitizer builds run the programs where a
# memory fault can hide: a program whose <target>_SANITIZE is OFF is left out
# of them, and <target>_SANITIZE_CASES (a gtest filter) names the cases they
# run of a program that runs long; there each program runs whole.
function(tolva_test_program dir)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${dir})
  string(REPLACE "/" "_" prefix "${rel}")
  set(target ${prefix}_tests)
  add_executable(${target})
  tolva_batched_sources(${target} ${ARGN})
  tolva_test_code(${target})
  target_link_libraries(${target} PRIVATE GTest::gtest_main)
  target_link_options(${target} PRIVATE -no-pie)
  if(TOLVA_SANITIZE)
    if(DEFINED ${target}_SANITIZE AND NOT ${target}_SANITIZE)
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
      return()
    endif()
    set(cases "")
    if(DEFINED ${target}_SANITIZE_CASES)
      set(cases --gtest_filter=${${target}_SANITIZE_CASES})
    endif()
    add_test(NAME ${target} COMMAND ${target} ${cases})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
      TIMEOUT ${TOLVA_TEST_PROGRAM_TIMEOUT})
    if(DEFINED ${target}_FIXTURE)
      set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED ${${target}_FIXTURE})
      set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT ${${target}_FIXTURE_ENVIRONMENT})
    endif()
    return()
  endif()
  # A program may have cases that need a fixture (<target>_FIXTURE, the
  # cases' gtest filter in <target>_FIXTURE_CASES, the variables the cases
  # need in <target>_FIXTURE_ENVIRONMENT): they are a test apart, so that
  # only they wait for the fixture.
  set(environment SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
  set(filter "")
  if(DEFINED ${target}_FIXTURE)
    add_test(NAME ${prefix}.${${target}_FIXTURE} COMMAND ${target} --gtest_filter=${${target}_FIXTURE_CASES})
    set_tests_properties(${prefix}.${${target}_FIXTURE} PROPERTIES
      ENVIRONMENT "${environment};${${target}_FIXTURE_ENVIRONMENT}" FIXTURES_REQUIRED ${${target}_FIXTURE}
      TIMEOUT ${TOLVA_TEST_SHARD_TIMEOUT})
    set(filter --gtest_filter=-${${target}_FIXTURE_CASES})
  endif()
  set(shards 1)
  if(DEFINED ${target}_SHARDS)
    set(shards ${${target}_SHARDS})
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(name ${prefix})
    set(shard_environment "")
    if(shards GREATER 1)
      math(EXPR number "${index} + 1")
      set(name ${prefix}.${number}of${shards})
      set(shard_environment GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index})
    endif()
    add_test(NAME ${name} COMMAND ${target} ${filter})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment};${shard_environment}"
      TIMEOUT ${TOLVA_TEST_SHARD_TIMEOUT})
  endforeach()
endfunction()
