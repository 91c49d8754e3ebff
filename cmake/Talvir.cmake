# Helpers shared by every folder's CMakeLists.txt.

# Relative relocations packed into a compact table where the linker and C library know it: less
# for the loader to read when the program and its plug-ins load.
# A linker that only warns about an option it does not know does not count as knowing it.
include(CheckLinkerFlag)
set(CMAKE_REQUIRED_LINK_OPTIONS -Wl,--fatal-warnings)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" TALVIR_HAVE_PACKED_RELOCS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
set(TALVIR_PACKED_RELOCS $<$<BOOL:${TALVIR_HAVE_PACKED_RELOCS}>:-Wl,-z,pack-relative-relocs>)

# A shared library at the root of the staged program folder; it finds its siblings through $ORIGIN.
# Inline functions stay out of its export table, and its calls to its own functions bind inside it
# (no interposition): fewer symbols for the loader to look up when the program starts.
function(talvir_shared_library name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  target_compile_options(${name} PRIVATE -fno-semantic-interposition)
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions ${TALVIR_PACKED_RELOCS})
endfunction()

# A plug-in in a subfolder of the staged program folder (products, transports): file name without
# the "lib" prefix, only getInstance exported, and the program folder's libraries found through $ORIGIN/..
function(talvir_plugin name folder)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${TALVIR_STAGE_DIR}/${folder}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN/.."
    INSTALL_RPATH "$ORIGIN/..")
  target_link_options(${name} PRIVATE ${TALVIR_PACKED_RELOCS})
endfunction()

# A program at the root of the staged program folder.
function(talvir_program name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  target_link_options(${name} PRIVATE ${TALVIR_PACKED_RELOCS})
endfunction()

# The longest a test may take: a test that hangs fails after it instead of stalling the suite.
set(TALVIR_TEST_TIMEOUT 120)

# One precompiled header of the test framework and the standard library, built once and used by
# every test program: each test source would otherwise parse GoogleTest and GoogleMock again. Test
# programs compile as position-independent code (-fPIC, as Qt asks of the programs that use it), so
# the one header is valid for all of them. Made by the first test program, wherever that is in the tree.
# Called first in the folders of the tests and the simulators: their code carries line tables and
# function names only (what a sanitizer's report, the window watch's stacks and a backtrace need),
# not the types and variables of full debugging information. It is the most of a build's code, and
# of its cost.
macro(talvir_test_code)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_options(-gline-tables-only)
  endif()
endmacro()

function(talvir_test_pch)
  if(TARGET talvir_test_pch)
    return()
  endif()
  add_library(talvir_test_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/support/pch.cpp)
  target_link_libraries(talvir_test_pch PRIVATE talvir_testsupport GTest::gtest GTest::gmock)
  set(headers gtest/gtest.h gmock/gmock.h filesystem functional map memory string vector)
  list(TRANSFORM headers REPLACE "(.+)" "$<$<COMPILE_LANGUAGE:CXX>:<\\1>>")
  target_precompile_headers(talvir_test_pch PRIVATE ${headers})
endfunction()

# A GoogleTest executable registered with ctest. Test programs live in the build tree, not in the
# stage, and point the program folder at a fixture folder of their own.
function(talvir_test name)
  cmake_parse_arguments(T "OWN_PCH" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin
    BUILD_RPATH "${TALVIR_STAGE_DIR}")
  target_link_libraries(${name} PRIVATE ${T_LIBS} talvir_testsupport GTest::gtest GTest::gmock)
  # The test framework's headers come precompiled, unless the program has a precompiled header of
  # its own (OWN_PCH).
  if(NOT T_OWN_PCH)
    talvir_test_pch()
    target_compile_options(${name} PRIVATE -fPIC)
    target_precompile_headers(${name} REUSE_FROM talvir_test_pch)
  endif()
  # One ctest entry per test suite (cmake/TestSuites.cmake), listed after each build: a suite's tests
  # share one process, so the suite does not pay a program start (the sanitizers' above all) per test.
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DTEST_PROGRAM=$<TARGET_FILE:${name}>" "-DWORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
            "-DOUTPUT=${suites_file}" "-DTIMEOUT_PER_TEST=${TALVIR_TEST_TIMEOUT}"
            -P ${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake
    BYPRODUCTS ${suites_file}
    VERBATIM)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE ${include_file}
    "if(EXISTS [==[${suites_file}]==])\n  include([==[${suites_file}]==])\n"
    "else()\n  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Copy dist/ (the files a fresh program folder starts with) into the stage on every build.
function(talvir_stage_dist)
  # The folders the default configuration (config.def) names hold no delivered file: made here.
  add_custom_target(stage_dist ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/dist ${TALVIR_STAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TALVIR_STAGE_DIR}/Results "${TALVIR_STAGE_DIR}/Report Summary"
    COMMENT "Staging dist/ into the program folder")
endfunction()

# The target "stage" builds the program folder alone: every program, shared library and plug-in
# whose output lands in the staged folder, and dist/; no test or benchmark. Call it once, after
# every folder has been added.
function(talvir_stage_target)
  # Steps that finish staged files after dist/ has been copied (folders append their targets).
  get_property(steps GLOBAL PROPERTY TALVIR_STAGE_STEPS)
  set(staged stage_dist ${steps})
  foreach(step ${steps})
    add_dependencies(${step} stage_dist)
  endforeach()
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        get_target_property(output ${target} RUNTIME_OUTPUT_DIRECTORY)
      elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        get_target_property(output ${target} LIBRARY_OUTPUT_DIRECTORY)
      else()
        continue()
      endif()
      string(FIND "${output}/" "${TALVIR_STAGE_DIR}/" at)
      if(at EQUAL 0)
        list(APPEND staged ${target})
      endif()
    endforeach()
  endwhile()
  get_property(extra GLOBAL PROPERTY TALVIR_STAGE_EXTRA)
  list(APPEND staged ${extra})
  add_custom_target(stage)
  add_dependencies(stage ${staged})
endfunction()

# A static library of the product-module drivers: position-independent, its symbols hidden inside
# each plug-in that links it. The driver code turns numbers read from files and answers into
# integers: the sanitized build also traps a conversion out of range, which GCC leaves out of
# -fsanitize=undefined.
function(talvir_driver_library name)
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(TALVIR_SANITIZE)
    target_compile_options(${name} PRIVATE -fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow)
  endif()
endfunction()
