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

# tolva_test_program(dir sources...): one test program for the *_test.cpp
# files of one folder of tests/ (tests/render/sound gives render_sound_tests).
# Test code is compiled without optimisation: it runs briefly and compiles in
# half the time; the code under test keeps the build's optimisation. It is
# linked at a fixed address, which spares each start the relocation of its
# large data (a third of a sanitized program's start-up).
#
# Each test case is a CTest test of its own with its own time limit, except in
# sanitizer builds: there every process start costs a quarter of a second
# (the sanitizers' set-up), which over the hundreds of cases made the run
# twenty times longer than running each program once, so each program is one
# CTest test with a limit for the whole program.
function(tolva_test_program dir)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${dir})
  string(REPLACE "/" "_" prefix "${rel}")
  set(target ${prefix}_tests)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE tolva_all GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_options(${target} PRIVATE -O0)
  target_link_options(${target} PRIVATE -no-pie)
  target_compile_definitions(${target} PRIVATE TOLVA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    TOLVA_ASSET_DIR="${TOLVA_STAGED_ASSETS}")
  if(TOLVA_SANITIZE)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
      TIMEOUT ${TOLVA_TEST_PROGRAM_TIMEOUT})
    if(DEFINED ${target}_FIXTURE)
      set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED ${${target}_FIXTURE})
      set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT ${${target}_FIXTURE_ENVIRONMENT})
    endif()
    return()
  endif()
  # A program may have cases that need a fixture (<target>_FIXTURE, the
  # cases' gtest filter in <target>_FIXTURE_CASES, the one variable that names
  # it in <target>_FIXTURE_ENVIRONMENT): they are listed apart, so that only
  # they wait for the fixture.
  set(filter "")
  if(DEFINED ${target}_FIXTURE)
    gtest_discover_tests(${target} TEST_PREFIX "${prefix}." DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
      DISCOVERY_TIMEOUT ${TOLVA_TEST_TIMEOUT} TEST_FILTER ${${target}_FIXTURE_CASES}
      PROPERTIES ENVIRONMENT ${${target}_FIXTURE_ENVIRONMENT} FIXTURES_REQUIRED ${${target}_FIXTURE}
                 TIMEOUT ${TOLVA_TEST_TIMEOUT})
    set(filter TEST_FILTER -${${target}_FIXTURE_CASES})
  endif()
  # The cases are listed by running the program when CTest starts (not while
  # building), so a build never runs a freshly linked program; a case with a
  # parameter is named by its parameter's name only. SDL uses its dummy
  # drivers. (A list value would be split on its way into the listed cases,
  # hence one variable through each environment property.)
  gtest_discover_tests(${target} TEST_PREFIX "${prefix}." DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT ${TOLVA_TEST_TIMEOUT} ${filter}
    PROPERTIES ENVIRONMENT SDL_VIDEODRIVER=dummy ENVIRONMENT_MODIFICATION SDL_AUDIODRIVER=set:dummy
               TIMEOUT ${TOLVA_TEST_TIMEOUT})
endfunction()
