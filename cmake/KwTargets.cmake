# Helpers that keep each folder's CMakeLists.txt short.

# Adds each folder that has a CMakeLists.txt of its own.
function(kw_add_subdirs)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# kw_library(NAME DIRS dir... [DEPS lib...]): a static library of every .cpp in DIRS
# (not recursive). Headers are included by their path below src/, e.g. "base/Format.h".
function(kw_library name)
  cmake_parse_arguments(KW "" "" "DIRS;DEPS;SOURCES" ${ARGN})
  set(sources ${KW_SOURCES})
  foreach(dir IN LISTS KW_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${KW_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${KW_DEPS})
endfunction()

# kw_test(NAME SOURCES file... [LIBS lib...] [GUI] [THREADS] [SUMMER_TIME] [TIMEOUT s])
# A GoogleTest executable run by ctest; under the cross build it runs through Wine.
# THREADS marks tests that start threads: the ThreadSanitizer build runs those.
# GUI tests share the one screen of the Wine session, so they never run in parallel
# with each other, and their main has a watchdog so a stuck dialog fails the test.
# SUMMER_TIME: the tests whose names hold "SummerTime" expect the local zone to be
# KW_SUMMER_TIME_ZONE; ctest runs them once more, as NAME.summer_time, with TZ set to it
# (Wine takes its zone from TZ too), and leaves them out of the ordinary run.
set(KW_SUMMER_TIME_ZONE "CET-1CEST,M3.5.0,M10.5.0/3")  # Europe/Berlin's rules, no zone files needed
function(kw_test name)
  cmake_parse_arguments(KW "GUI;THREADS;SUMMER_TIME" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT KW_TIMEOUT)
    set(KW_TIMEOUT 120)
  endif()
  add_executable(${name} ${KW_SOURCES})
  if(KW_GUI)
    target_link_libraries(${name} PRIVATE ${KW_LIBS} kw_gui_test_main GTest::gtest GTest::gmock)
    set(props RESOURCE_LOCK screen TIMEOUT ${KW_TIMEOUT})
  else()
    target_link_libraries(${name} PRIVATE ${KW_LIBS} kw_test_main GTest::gtest GTest::gmock)
    set(props TIMEOUT ${KW_TIMEOUT})
  endif()
  if(KW_THREADS)
    list(APPEND props LABELS threads)
  endif()
  target_compile_definitions(${name} PRIVATE KW_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             KW_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(filter)
  if(KW_SUMMER_TIME)
    set(filter TEST_FILTER "-*SummerTime*")
    add_test(NAME ${name}.summer_time COMMAND ${name} --gtest_filter=*SummerTime*
             WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
    set_tests_properties(${name}.summer_time PROPERTIES ${props} ENVIRONMENT "TZ=${KW_SUMMER_TIME_ZONE}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
                       ${filter} PROPERTIES ${props})
endfunction()

# kw_fuzz(NAME SOURCES file... [LIBS lib...] CORPUS dir)
# A fuzz target (LLVMFuzzerTestOneInput). In the project's builds it is linked with a driver
# that replays every file of the committed seed corpus, as a ctest test (the sanitizer build
# runs it that way); scripts/fuzz builds it with libFuzzer for real fuzzing.
function(kw_fuzz name)
  cmake_parse_arguments(KW "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${KW_SOURCES})
  target_link_libraries(${name} PRIVATE ${KW_LIBS})
  if(KW_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${name} PRIVATE kw_fuzz_replay)
  endif()
  add_test(NAME ${name}.seeds COMMAND ${name} ${KW_CORPUS})
  set_tests_properties(${name}.seeds PROPERTIES TIMEOUT 300 LABELS fuzz)
endfunction()
