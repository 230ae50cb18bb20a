# Helpers shared by every folder's CMakeLists.txt.
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/BenivoPages.cmake)

set(BV_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter)
set(BV_ASAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)

# How the test executables' own sources are compiled in a RelWithDebInfo build (the build type
# of `make`): optimised a step less (-O1) and with line tables only (-g1), so that a failing
# test's backtrace still names files and lines. The sources of the tests are some 60% of a clean
# build's compile time; full debug information made each of their compiles about 40% longer and
# its object four times larger, and -O2 another 30% over -O1. The code under test, the
# program's libraries, keeps the build type's -O2 -g, which `make run` runs and debugs. Empty
# keeps the build type's flags for the tests too (-DBV_TEST_COMPILE_FLAGS=).
set(BV_TEST_COMPILE_FLAGS "-O1 -g1" CACHE STRING "Compile flags of the test executables' own sources in a RelWithDebInfo build (empty: the build type's)")

# bv_warnings(target): the project's warning set.
function(bv_warnings target)
  target_compile_options(${target} PRIVATE ${BV_WARNINGS})
endfunction()

# bv_add_test(name SOURCES ... LIBS ... [LABELS ...] [ASAN] [SERIAL] [RESOURCE_LOCK resource])
# One GoogleTest executable registered with CTest. ASAN builds it with the
# address and undefined-behaviour sanitizers (its LIBS must be sanitized too). SERIAL runs each
# of its tests with no other test beside it. RESOURCE_LOCK: its tests share `resource` (a folder
# of the build tree they write, say) with other tests naming it, and run one at a time with
# those, beside every other test.
function(bv_add_test name)
  cmake_parse_arguments(T "ASAN;SERIAL" "RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_property(TARGET ${name} PROPERTY BV_TEST TRUE)
  bv_warnings(${name})
  if(BV_TEST_COMPILE_FLAGS)
    # After the build type's -O2 -g on the command line: the last level given is the one used.
    separate_arguments(test_flags UNIX_COMMAND "${BV_TEST_COMPILE_FLAGS}")
    target_compile_options(${name} PRIVATE "$<$<CONFIG:RelWithDebInfo>:${test_flags}>")
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(T_ASAN)
    target_compile_options(${name} PRIVATE ${BV_ASAN_FLAGS})
    target_link_options(${name} PRIVATE ${BV_ASAN_FLAGS})
  endif()
  # A desktop test runs a display server and web processes of its own and mostly waits on real
  # timers (the longest road, 157 s, uses 13 s of processor, children included; the 203 desktop
  # tests together run 3,020 s on 360-410 s of processor, an eighth of a processor each): with
  # `make test` it takes half a processor.
  # There each processor is two slots of the resource `cpu` (the resource file
  # `make test` writes): every other test takes two, a desktop test one, so eight processors run
  # eight other tests, or sixteen roads, or a mix, and the roads no longer hold processors they
  # leave idle. A plain `ctest -j N` (no resource file) counts every test as one processor. Each
  # road has its own display, home and database, so none shares a resource with another.
  # Desktop tests are the longest: a build that has not run its tests yet (no cost data) starts
  # them first, so that the short ones fill the processors beside them instead of leaving the
  # desktop tests to run last, few at a time.
  set(properties PROCESSORS 1 RESOURCE_GROUPS "cpu:2")
  if("gui" IN_LIST T_LABELS)
    set(properties PROCESSORS 1 RESOURCE_GROUPS "cpu:1" COST 60)
  endif()
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  if(T_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  if(T_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ${properties}
                       WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()

# bv_add_benchmark(name SOURCES ... LIBS ... [BORROWS test]): built by `make bench` only, with
# the shared test support's headers (bv_testing: the benchmarks' clock, goals and scratch
# folders). BORROWS: the benchmark includes helper headers or sources of the test `test` (its
# doubles, its fixture) and is built with that test's include directories and definitions, and
# the folders of its sources (where its helpers find one another), so that the two never drift
# apart; the test is declared first.
function(bv_add_benchmark name)
  cmake_parse_arguments(B "" "BORROWS" "SOURCES;LIBS" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} EXCLUDE_FROM_ALL ${B_SOURCES})
  bv_warnings(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} bv_testing benchmark::benchmark)
  if(B_BORROWS)
    if(NOT TARGET ${B_BORROWS})
      message(FATAL_ERROR "${name} borrows from ${B_BORROWS}, which is not declared before it")
    endif()
    get_target_property(test_dir ${B_BORROWS} SOURCE_DIR)
    get_target_property(test_sources ${B_BORROWS} SOURCES)
    set(source_dirs)
    foreach(source IN LISTS test_sources)
      get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${test_dir}")
      get_filename_component(source_dir "${source}" DIRECTORY)
      list(APPEND source_dirs "${source_dir}")
    endforeach()
    list(REMOVE_DUPLICATES source_dirs)
    target_include_directories(${name} PRIVATE ${source_dirs} $<TARGET_PROPERTY:${B_BORROWS},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${B_BORROWS},COMPILE_DEFINITIONS>)
  endif()
  add_dependencies(benchmarks ${name})
endfunction()

# bv_embed_text(out_dir source_dir delimiter file...): each file of source_dir as a C++ raw
# string literal (delimited by `delimiter`) in out_dir/<file>.inc, for a source to #include;
# configuring runs again when one of the files changes.
function(bv_embed_text out_dir source_dir delimiter)
  foreach(file IN LISTS ARGN)
    file(READ "${source_dir}/${file}" content)
    file(WRITE "${out_dir}/${file}.inc.tmp" "R\"${delimiter}(${content})${delimiter}\"\n")
    configure_file("${out_dir}/${file}.inc.tmp" "${out_dir}/${file}.inc" COPYONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source_dir}/${file}")
  endforeach()
endfunction()

# bv_add_layer(name): the shared library platform_<name> (alias platform::<name>) from the
# folder's src/*.cpp, its public headers in include/, built into the app folder; and the
# folder's tests/ when present. The caller adds its own link libraries.
function(bv_add_layer name)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp")
  add_library(platform_${name} SHARED ${sources})
  add_library(platform::${name} ALIAS platform_${name})
  target_include_directories(platform_${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include")
  bv_warnings(platform_${name})
  set_target_properties(platform_${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${BV_APP_DIR}")
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt")
    add_subdirectory("${CMAKE_CURRENT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_BINARY_DIR}/tests")
  endif()
endfunction()

# bv_add_module_library(name [INTO module] [PUBLIC libs...] [PRIVATE libs...]): one part of a
# user module as a static library from the folder's src/*.cpp, its public headers in include/
# and its private ones beside the sources, position-independent so that the module's shared
# library (`INTO`, when given) can link it.
function(bv_add_module_library name)
  cmake_parse_arguments(M "" "INTO" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include"
                                     PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${M_PUBLIC} PRIVATE ${M_PRIVATE})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  bv_warnings(${name})
  if(M_INTO)
    target_link_libraries(${M_INTO} PRIVATE ${name})
  endif()
endfunction()

# bv_add_sanitized_library(name SOURCES ... INCLUDES ... LIBS ...): a static build of a
# library's sources with the address and undefined-behaviour sanitizers, for its tests.
function(bv_add_sanitized_library name)
  cmake_parse_arguments(S "" "" "SOURCES;INCLUDES;LIBS" ${ARGN})
  add_library(${name} STATIC ${S_SOURCES})
  target_include_directories(${name} PUBLIC ${S_INCLUDES})
  target_link_libraries(${name} PUBLIC ${S_LIBS})
  target_compile_options(${name} PRIVATE ${BV_ASAN_FLAGS})
  target_link_options(${name} PUBLIC ${BV_ASAN_FLAGS})
  bv_warnings(${name})
endfunction()

# A module's toolbar pictures (`pics`, a picture file of the UI library's picture maker) drawn
# into every theme's folder with that theme's colours, made before the module library `target`.
function(bv_add_toolbar_pictures target pics)
  if(NOT TARGET qvapui_picture_maker)
    return()
  endif()
  file(GLOB colour_files "${CMAKE_SOURCE_DIR}/qvapui/themes/*/pictures.colours")
  set(stamps)
  foreach(colours ${colour_files})
    get_filename_component(theme_dir "${colours}" DIRECTORY)
    get_filename_component(theme "${theme_dir}" NAME)
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/toolbar-${theme}.stamp")
    add_custom_command(OUTPUT "${stamp}"
                       COMMAND qvapui_picture_maker theme "${pics}" "${colours}" "${BV_APP_DIR}/Cache/UI/Themes/${theme}"
                               "${stamp}"
                       DEPENDS qvapui_picture_maker "${pics}" "${CMAKE_SOURCE_DIR}/qvapui/pictures/library.pics" "${colours}"
                       COMMENT "Drawing the toolbar pictures of ${target} for the theme ${theme}" VERBATIM)
    list(APPEND stamps "${stamp}")
  endforeach()
  add_custom_target(${target}_toolbar_pictures ALL DEPENDS ${stamps})
  add_dependencies(${target} ${target}_toolbar_pictures)
endfunction()

# A desktop test of a piece of a module for real on the desktop back end, on the host library and
# its doubles under a private Xvfb (label gui): the test `name` from `source` and the shared entry
# point, linked with LIBS, its pictures kept in artefacts/ of the folder's build tree, whose path
# the definition named `artefacts` gives the test; INCLUDES and DEFINES are the test's own.
# Nothing is made without the host library, its doubles, the helper library or the desktop layer.
function(bv_add_host_desktop_test name source artefacts)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "LIBS;INCLUDES;DEFINES")
  if(NOT TARGET quorvane_host OR NOT TARGET qvtestdoubles OR NOT TARGET qvhelpers OR NOT TARGET platform_gtk)
    return()
  endif()
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/artefacts")
  file(MAKE_DIRECTORY "${folder}")
  bv_add_test(${name} SOURCES ${source} "${CMAKE_SOURCE_DIR}/platform/gtk/tests/gui_main.cpp"
    LIBS ${arg_LIBS} quorvane_host qvtestdoubles qvhelpers platform_gtk bv_testing LABELS gui)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/platform/gtk/tests"
                             "${CMAKE_SOURCE_DIR}/quorvane/tests" ${arg_INCLUDES})
  target_compile_definitions(${name} PRIVATE ${artefacts}="${folder}" ${arg_DEFINES})
endfunction()

# A desktop test of a road through the real program (label gui): the test `name` from `source`,
# its pictures kept in tests/artefacts of the folder's build tree (BENIVO_ARTEFACTS), the
# program and the targets after DEPENDS built first, and so are the parts of the program's user
# interface, whichever folder makes them (bv_add_program_desktop_dependencies). SERIAL: a road
# runs alone (no road needs it now: each has its own display, home and database, and waits for
# what it reads rather than for a fixed time). RESOURCE_LOCK: the road writes something of the
# build tree that other roads naming the same resource write too (bv_add_test).
# The test's entry point sets up the private Xvfb display (platform/gtk/tests/gui_main.cpp);
# OWN_MAIN: the source has its own (another display, a window manager).
function(bv_add_program_desktop_test name source)
  cmake_parse_arguments(PARSE_ARGV 2 arg "SERIAL;OWN_MAIN" "RESOURCE_LOCK" "DEPENDS")
  find_package(X11 REQUIRED)
  find_package(PkgConfig REQUIRED)
  if(NOT TARGET PkgConfig::BV_PROGRAM_DESKTOP_SQLITE3)
    pkg_check_modules(BV_PROGRAM_DESKTOP_SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
  endif()
  set(artefacts "${CMAKE_CURRENT_BINARY_DIR}/tests/artefacts")
  file(MAKE_DIRECTORY "${artefacts}")
  set(sharing)
  if(arg_SERIAL)
    set(sharing SERIAL)
  endif()
  if(arg_RESOURCE_LOCK)
    list(APPEND sharing RESOURCE_LOCK "${arg_RESOURCE_LOCK}")
  endif()
  set(main "${CMAKE_SOURCE_DIR}/platform/gtk/tests/gui_main.cpp")
  if(arg_OWN_MAIN)
    set(main)
  endif()
  bv_add_test(${name} SOURCES ${source} ${main}
    LIBS platform_gtk bv_testing X11::X11 X11::Xtst PkgConfig::BV_PROGRAM_DESKTOP_SQLITE3 LABELS gui ${sharing})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/quorvane/tests" "${CMAKE_SOURCE_DIR}/platform/gtk/tests")
  target_compile_definitions(${name} PRIVATE QUORVANE_EXE="$<TARGET_FILE:quorvane>" BENIVO_ARTEFACTS="${artefacts}")
  add_dependencies(${name} quorvane ${arg_DEPENDS})
  bv_starts_program(${name})
  set_property(GLOBAL APPEND PROPERTY BV_PROGRAM_DESKTOP_TESTS ${name})
  bv_add_program_desktop_parts(${name})
endfunction()

# The parts of the program's user interface a road runs with (the UI library, its theme
# pictures, the page controls) that exist so far. A road of a folder read before theirs gets the
# rest once every folder has made its targets (bv_add_program_target); a road declared after
# that, at the end of the tree, finds them all here.
function(bv_add_program_desktop_parts road)
  foreach(part qvapui qvapui_theme_pictures bvcontrols)
    if(TARGET ${part})
      add_dependencies(${road} ${part})
    endif()
  endforeach()
endfunction()
function(bv_add_program_desktop_dependencies)
  get_property(roads GLOBAL PROPERTY BV_PROGRAM_DESKTOP_TESTS)
  foreach(road IN LISTS roads)
    bv_add_program_desktop_parts(${road})
  endforeach()
endfunction()

# The one page of a route or step whose part of the program is not installed yet, installed
# under each given page name in a module's page folder (Cache/1033/<folder>).
function(bv_install_not_available folder)
  foreach(name ${ARGN})
    bv_install_page("${CMAKE_SOURCE_DIR}/benivo/core/pages/not-available.htm"
                    "${BV_APP_DIR}/Cache/1033/${folder}/${name}.htm")
  endforeach()
endfunction()

# The program starts only with every user module its provider registers: a test or benchmark
# that starts it (bv_starts_program) is built after the libraries of all of them. The
# dependencies are added once every folder has made its targets (bv_add_program_target).
set(BV_USER_MODULE_TARGETS qvhlpmod qvbase qvml BenivoReports donors donations grants memberships sievra actions bvsdk)
function(bv_starts_program target)
  set_property(GLOBAL APPEND PROPERTY BV_PROGRAM_STARTERS ${target})
endfunction()
function(bv_add_user_module_dependencies)
  get_property(starters GLOBAL PROPERTY BV_PROGRAM_STARTERS)
  foreach(starter IN LISTS starters)
    foreach(module IN LISTS BV_USER_MODULE_TARGETS)
      if(TARGET ${module})
        add_dependencies(${starter} ${module})
      endif()
    endforeach()
  endforeach()
endfunction()

# bv_add_program_target(): the target `app`, the program and everything it runs with (module
# libraries, pages, data) without the test executables: what `make run` needs, built in a
# fraction of the time and disk of `all`.
function(bv_collect_program_targets dir out)
  set(found)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(test ${target} BV_TEST)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    if(type STREQUAL "INTERFACE_LIBRARY" OR test OR excluded)
      continue()
    endif()
    if(type STREQUAL "UTILITY" AND NOT target MATCHES "_(pictures|seed|pdf|templates|data|icon|program)$")
      continue()
    endif()
    list(APPEND found ${target})
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    bv_collect_program_targets("${sub}" more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(bv_add_program_target)
  bv_collect_program_targets("${CMAKE_SOURCE_DIR}" targets)
  add_custom_target(app)
  add_dependencies(app ${targets})
  bv_add_user_module_dependencies()
  bv_add_program_desktop_dependencies()
endfunction()
