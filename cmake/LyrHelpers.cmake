# Shared build helpers for engine areas, tests and benchmarks.

# Include roots every target sees: src/ for the engine, the repository root for game/, jsglue/, plugins/ and the rest.
add_library(lyr_includes INTERFACE)
target_include_directories(lyr_includes INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
target_compile_options(lyr_includes INTERFACE -Wall -Wextra)

set(LYR_SANITIZER_DIR ${PROJECT_SOURCE_DIR}/tests/sanitizers)
set(LYR_TEST_ENV
  "LYR_NONINTERACTIVE=1"
  "ALSOFT_DRIVERS=null"
  # intercept_tls_get_addr=0: GCC 12's runtime guesses the bounds of a thread-local block of a module loaded at run time
  # from the 16 bytes before it when it starts 16 bytes into a page, where its allocator keeps a chunk header; the leak
  # check at exit then scans a range that is not memory and its tracer crashes (tests/support/leakcheck_test.cpp).
  # Unguessed, those blocks are still scanned: glibc's table of a thread's blocks, on the heap, points to them.
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
  "LSAN_OPTIONS=suppressions=${LYR_SANITIZER_DIR}/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${LYR_SANITIZER_DIR}/ubsan.supp"
  "TSAN_OPTIONS=suppressions=${LYR_SANITIZER_DIR}/tsan.supp"
  # Without a session bus SDL's video start forks dbus-launch; a child forked while another thread holds the
  # sanitizer's allocator lock hangs, and the parent with it.
  "DBUS_SESSION_BUS_ADDRESS=disabled:")

# lyr_add_library(name SOURCES ... [PUBLIC libs] [PRIVATE libs])
# A static library, except an engine library (src/, jsglue/, plugins/) when LYR_SHARED_ENGINE is on. With
# LYR_UNITY_LIBRARIES a library's files are compiled in batches (lyr_unity_sources); a file whose
# file-local names repeat another's is marked SKIP_UNITY_BUILD_INCLUSION and compiled apart. So is a game file that
# defines a function the game's tests reroute with the linker's --wrap, which reaches only calls from another object
# (game/CMakeLists.txt lists them; the test game_wrapped_apart_test checks the list).
function(lyr_add_library name)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  file(RELATIVE_PATH area ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(unity OFF)
  if(LYR_UNITY_LIBRARIES AND area MATCHES "^(src|jsglue|plugins|game|utils)(/|$)")
    set(unity ON)
  endif()
  set(sources ${L_SOURCES})
  if(unity)
    lyr_unity_sources(sources ${name} ${LYR_UNITY_BATCH} ${L_SOURCES})
  endif()
  if(LYR_SHARED_ENGINE AND area MATCHES "^(src|jsglue|plugins)(/|$)")
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_link_libraries(${name} PUBLIC lyr_includes ${L_PUBLIC} PRIVATE ${L_PRIVATE})
  if(unity)
    # A file's anonymous-namespace types sit in a file other than the main one, which is no fault here.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The test framework's headers, compiled once into a precompiled header that every test program reuses. The compiler
# refuses it, with a warning, to a user compiled with other settings that matter to those headers: every test is
# compiled with the compiler's default position-independence, and with _REENTRANT, which SDL's flags define for some.
set(LYR_TEST_PCH_DEFINITIONS _REENTRANT)
# The test programs keep line tables only (sanitizer reports still name file and line): a sixth less to
# compile. The libraries keep their own, except in the sanitizer build, which keeps line tables throughout.
if(NOT LYR_TEST_FULL_DEBUG_INFO)
  set(LYR_TEST_COMPILE_OPTIONS $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endif()
# In the sanitizer build the test programs' own code checks its memory accesses through calls into the ASan runtime,
# not inline: the same checks, 7 % less to compile for a large test source; the engine and the game, where the tests
# spend their time, keep them inline.
if(LYR_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND LYR_TEST_COMPILE_OPTIONS --param=asan-instrumentation-with-call-threshold=0)
endif()
# lyr_add_test_pch(target LIBS libs... HEADERS headers...): an object library whose precompiled header test programs
# reuse. Headers are named as the tests include them, never by absolute path, so that the compiler cache serves clones
# in other folders.
function(lyr_add_test_pch target)
  cmake_parse_arguments(P "" "" "LIBS;HEADERS" ${ARGN})
  set(source ${PROJECT_BINARY_DIR}/${target}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header ${target} is made from this target.\n")
  add_library(${target} OBJECT ${source})
  target_link_libraries(${target} PRIVATE lyr_includes ${P_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE ${LYR_TEST_PCH_DEFINITIONS})
  target_compile_options(${target} PRIVATE ${LYR_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h> ${P_HEADERS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
endfunction()

# lyr_unity_sources(var name batch sources...): sets var to the sources of a target with its .cpp files compiled in
# generated sources of up to batch files each (0: all in one), each such source parsing its headers and making the
# instantiations its files share once. Files marked SKIP_UNITY_BUILD_INCLUSION, files outside the repository and
# generated files are compiled apart. The generated sources name their files relative to the repository root, found
# through the include path: CMake's own UNITY_BUILD names them by absolute path, so a clone in another folder would
# miss the compiler cache.
function(lyr_unity_sources var name batch)
  set(apart)
  set(files)
  foreach(source ${ARGN})
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    get_filename_component(path ${source} ABSOLUTE)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
    file(RELATIVE_PATH generated ${PROJECT_BINARY_DIR} ${path})
    if(NOT source MATCHES "\\.cpp$" OR skip OR rel MATCHES "^\\.\\./" OR NOT generated MATCHES "^\\.\\./")
      list(APPEND apart ${source})
      continue()
    endif()
    list(APPEND files ${rel})
  endforeach()
  list(LENGTH files count)
  if(count LESS 2)
    set(${var} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  if(batch LESS_EQUAL 0)
    set(batch ${count})
  endif()
  set(unities)
  set(index 0)
  while(files)
    list(LENGTH files left)
    if(left LESS batch)
      set(take ${left})
    else()
      set(take ${batch})
    endif()
    list(SUBLIST files 0 ${take} group)
    if(take EQUAL left)
      set(files)
    else()
      list(SUBLIST files ${take} -1 files)
    endif()
    if(take EQUAL 1)
      list(APPEND unities ${PROJECT_SOURCE_DIR}/${group})
      continue()
    endif()
    if(batch EQUAL count)
      set(unity ${CMAKE_CURRENT_BINARY_DIR}/${name}_unity.cpp)
    else()
      set(unity ${CMAKE_CURRENT_BINARY_DIR}/${name}_unity_${index}.cpp)
    endif()
    set(content "// Generated by lyr_unity_sources (cmake/LyrHelpers.cmake): files of ${name}.\n")
    foreach(rel ${group})
      string(APPEND content "#include \"${rel}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT ${unity} CONTENT "${content}")
    list(APPEND unities ${unity})
    math(EXPR index "${index} + 1")
  endwhile()
  set(${var} ${unities} ${apart} PARENT_SCOPE)
endfunction()

# lyr_add_test(name SOURCES ... LIBS ... [GL] [DISPLAY] [REPEAT] [WORKING_DIRECTORY dir] [ENV k=v ...])
# GL also registers the test a second time on the fixed-function driver path. REPEAT runs the program's tests twice,
# in an order shuffled anew each run (--gtest_repeat=2 --gtest_shuffle): no test may lean on what another left behind
# in the process, such as the renderer that lives as long as the program.
# GL and DISPLAY tests open windows. Each runs on a virtual X server of its own when Xvfb is installed
# (tests/support/owndisplay.sh), so that they run side by side; without it they share the X server of $DISPLAY and
# run one at a time, so that focus and pointer events of one test's window never reach another's.
find_program(LYR_XVFB_PROGRAM Xvfb)
function(lyr_add_test name)
  cmake_parse_arguments(T "GL;DISPLAY;REPEAT" "WORKING_DIRECTORY" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT TARGET lyr_test_pch)
    # The test framework's headers.
    lyr_add_test_pch(lyr_test_pch)
  endif()
  set(sources ${T_SOURCES})
  if(LYR_UNITY_TESTS)
    lyr_unity_sources(sources ${name} 0 ${T_SOURCES})
  endif()
  if(NOT TARGET lyr_threadwatch)
    # Compiled once, linked into every test program (see lyr_label_threaded).
    add_library(lyr_threadwatch OBJECT ${PROJECT_SOURCE_DIR}/tests/support/threadwatch.cpp)
    target_link_libraries(lyr_threadwatch PRIVATE lyr_includes GTest::gtest)
    target_compile_options(lyr_threadwatch PRIVATE ${LYR_TEST_COMPILE_OPTIONS})
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE lyr_includes ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock
    lyr_threadwatch ${CMAKE_DL_LIBS})
  target_compile_definitions(${name} PRIVATE ${LYR_TEST_PCH_DEFINITIONS})
  target_compile_options(${name} PRIVATE ${LYR_TEST_COMPILE_OPTIONS})
  set(pch lyr_test_pch)
  if("zelt_game" IN_LIST T_LIBS)
    if(NOT TARGET zelt_test_pch)
      # The game tests': the framework's and the headers most game tests include; linking the game library gives
      # the include paths those need.
      lyr_add_test_pch(zelt_test_pch LIBS zelt_game HEADERS <algorithm> <filesystem> <functional> <memory> <string>
        <vector> [["game/game.h"]] [["game/gameplayprocess.h"]] [["scene/scene.h"]] [["scene/sprite2d.h"]]
        [["render/renderer.h"]] [["input/events.h"]] [["plugins/jsglue/context.h"]] [["pipeline/pipeline.h"]]
        [["p2d/body.h"]] [["resource/tree.h"]] [["db/dbdatabase.h"]] [["widgets/hud.h"]])
    endif()
    set(pch zelt_test_pch)
  endif()
  target_precompile_headers(${name} REUSE_FROM ${pch})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  if(LYR_UNITY_TESTS)
    # A file's anonymous-namespace types sit in a file other than the main one, which is no fault here.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(command ${name})
  set(lock)
  if(T_GL OR T_DISPLAY)
    if(LYR_XVFB_PROGRAM)
      set(command ${PROJECT_SOURCE_DIR}/tests/support/owndisplay.sh $<TARGET_FILE:${name}>)
    else()
      set(lock RESOURCE_LOCK x_display)
    endif()
  endif()
  if(T_REPEAT)
    list(APPEND command --gtest_repeat=2 --gtest_shuffle)
  endif()
  add_test(NAME ${name} COMMAND ${command} WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${LYR_TEST_ENV};${T_ENV}" ${lock})
  lyr_test_runs(${name} ${name})
  if(T_GL)
    lyr_test_runs(${name}_gl21 ${name})
    add_test(NAME ${name}_gl21 COMMAND ${command} WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
    set_tests_properties(${name}_gl21 PROPERTIES
      ENVIRONMENT "${LYR_TEST_ENV};${T_ENV};MESA_GL_VERSION_OVERRIDE=2.1;MESA_GLSL_VERSION_OVERRIDE=120" ${lock})
  endif()
endfunction()

# lyr_test_runs(test program): records which program target a test runs, for lyr_label_threaded. lyr_add_test records
# its tests; a test added otherwise that runs a program of another name and is labelled threaded records its own.
function(lyr_test_runs test program)
  set_property(GLOBAL PROPERTY LYR_TEST_PROGRAM_${test} ${program})
endfunction()

# lyr_label_threaded(test ...): labels the tests "threaded", which scripts/tsan.sh builds and runs, and builds their
# programs knowing so: each gets a generated source that tells the thread watch (tests/support/threadwatch.cpp), so
# that the program passes alike under ctest and run by hand. Every test program fails when the project's own code
# starts a thread in it and it was not built so. The build folder's threadedprograms.txt lists the programs built
# so, one file name a line; support_threaded_labels_test checks that each test's label agrees with its program.
function(lyr_label_threaded)
  set_tests_properties(${ARGN} PROPERTIES LABELS threaded)
  foreach(test ${ARGN})
    get_property(program GLOBAL PROPERTY LYR_TEST_PROGRAM_${test})
    if(NOT program)
      message(FATAL_ERROR "lyr_label_threaded: which program the test ${test} runs is not known: record it with "
        "lyr_test_runs")
    endif()
    get_target_property(known ${program} LYR_LABELLED_THREADED)
    if(known)
      continue()
    endif()
    # A program without the thread watch (the game a script drives) is only listed.
    get_target_property(linked ${program} LINK_LIBRARIES)
    if(NOT "lyr_threadwatch" IN_LIST linked)
      set_target_properties(${program} PROPERTIES LYR_LABELLED_THREADED ON)
      lyr_list_threaded(${program})
      continue()
    endif()
    get_target_property(folder ${program} BINARY_DIR)
    set(source ${folder}/${program}_threaded.cpp)
    set(content "// Generated by lyr_label_threaded (cmake/LyrHelpers.cmake): ${program} is labelled threaded.\n")
    string(APPEND content "\nnamespace lyrtest\n{\n\nbool labelledThreaded()\n{\n    return true;\n}\n")
    string(APPEND content "\n} // namespace lyrtest\n")
    file(CONFIGURE OUTPUT ${source} CONTENT "${content}")
    target_sources(${program} PRIVATE ${source})
    set_source_files_properties(${source} TARGET_DIRECTORY ${program} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    set_target_properties(${program} PROPERTIES LYR_LABELLED_THREADED ON)
    lyr_list_threaded(${program})
  endforeach()
endfunction()

function(lyr_list_threaded program)
  get_property(listed GLOBAL PROPERTY LYR_THREADED_PROGRAMS)
  if(NOT listed)
    # Written once every folder has been read.
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL lyr_write_threaded_list)
  endif()
  set_property(GLOBAL APPEND PROPERTY LYR_THREADED_PROGRAMS "$<TARGET_FILE_NAME:${program}>")
endfunction()

function(lyr_write_threaded_list)
  get_property(entries GLOBAL PROPERTY LYR_THREADED_PROGRAMS)
  list(JOIN entries "\n" content)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/threadedprograms.txt CONTENT "${content}\n")
endfunction()

# lyr_test_paths(target NAME value [NAME value ...]): paths of the build or the source tree that a test or benchmark
# program reads, as lyrtest::paths::NAME (tests/support/buildpaths.h), from one generated source of the program. A
# path in the compile flags would make the compiler cache miss every file of the program in a clone in another folder.
function(lyr_test_paths target)
  set(content "// Generated by lyr_test_paths (cmake/LyrHelpers.cmake).\n#include \"tests/support/buildpaths.h\"\n")
  string(APPEND content "\nnamespace lyrtest::paths\n{\n\n")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name value)
    string(APPEND content "const char* const ${name} = \"${value}\";\n")
  endwhile()
  string(APPEND content "\n} // namespace lyrtest::paths\n")
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths.cpp)
  file(GENERATE OUTPUT ${source} CONTENT "${content}")
  target_sources(${target} PRIVATE ${source})
  # A few constants: loading the program's precompiled header would take a hundred times longer than the file.
  set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# lyr_add_benchmark(name SOURCES ... LIBS ... [GL]): built with the project; scripts/bench.sh runs every one
# (a GL benchmark a second time on the fixed-function driver path).
function(lyr_add_benchmark name)
  cmake_parse_arguments(B "GL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE lyr_includes ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set(entry "$<TARGET_FILE:${name}>")
  if(B_GL)
    set(entry "${entry} gl")
  endif()
  set_property(GLOBAL APPEND PROPERTY LYR_BENCHMARK_LIST "${entry}")
endfunction()

# Writes build/<dir>/benchmarks.txt: one benchmark program per line, followed by " gl" for GL benchmarks.
function(lyr_write_benchmark_list)
  get_property(entries GLOBAL PROPERTY LYR_BENCHMARK_LIST)
  list(JOIN entries "\n" content)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/benchmarks.txt CONTENT "${content}\n")
endfunction()

# Fuzz targets are compiled with clang apart from the main build (which may use g++), so that two sanitizer runtimes
# never meet in one program. Each source becomes an object of its own, through the compiler cache, with its header
# dependencies tracked, so that a fuzz target is rebuilt only when its sources change.
# lyr_clang_objects(var FLAGS ... SOURCES ...): sets var to the objects; a folder compiles each source once.
function(lyr_clang_objects var)
  cmake_parse_arguments(C "" "" "FLAGS;SOURCES" ${ARGN})
  set(objects)
  foreach(source ${C_SOURCES})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
    string(MAKE_C_IDENTIFIER "${rel}" id)
    set(object ${CMAKE_CURRENT_BINARY_DIR}/clang/${id}.o)
    add_custom_command(OUTPUT ${object}
      COMMAND ${LYR_COMPILER_LAUNCHER} ${LYR_CLANGXX} -std=c++20 ${C_FLAGS} -I${PROJECT_SOURCE_DIR}/src
              -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Compiling ${rel} with clang"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(${var} ${objects} PARENT_SCOPE)
endfunction()

# lyr_clang_program(name OUTPUT path FLAGS ... OBJECTS ...): links the objects with clang into path, built with the
# project as target name.
function(lyr_clang_program name)
  cmake_parse_arguments(P "" "OUTPUT" "FLAGS;OBJECTS" ${ARGN})
  add_custom_command(OUTPUT ${P_OUTPUT}
    COMMAND ${CMAKE_CXX_LINKER_LAUNCHER} ${LYR_CLANGXX} ${P_FLAGS} ${P_OBJECTS} -o ${P_OUTPUT}
    DEPENDS ${P_OBJECTS}
    COMMENT "Linking ${name} with clang"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${P_OUTPUT})
endfunction()
