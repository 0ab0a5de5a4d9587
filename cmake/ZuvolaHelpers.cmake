# zuvola_test_environment(<target> [ENV <VAR=value...>])
#
# Gives a test program the environment it runs in (see tests/support/test_environment.cpp): the offscreen display
# and the program folder unless the outer environment says otherwise, a fresh home and XDG folders of its own, and
# then the test's own entries. Every program that ctest runs as a test is given it, so that no test reads or
# writes the user's own settings and caches.
function(zuvola_test_environment target)
  cmake_parse_arguments(ARG "" "" "ENV" ${ARGN})
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_environment.cpp)
  # The environment is compiled into the program: a list-valued ctest property would be split apart by test
  # discovery.
  list(JOIN ARG_ENV "|" own_environment)
  target_compile_definitions(${target} PRIVATE
    ZUVOLA_TEST_DEFAULT_ENVIRONMENT="QT_QPA_PLATFORM=offscreen|ZUVOLA_DIST_DIR=${ZUVOLA_DIST_DIR}"
    ZUVOLA_TEST_ENVIRONMENT="${own_environment}")
endfunction()

# zuvola_add_test(<name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>] [LABELS <labels...>])
#
# Builds one GoogleTest program outside the program folder and registers its tests with ctest. Tests find the
# program folder through the ZUVOLA_DIST_DIR environment variable.
function(zuvola_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  zuvola_test_environment(${name} ENV ${ARG_ENV})
  target_compile_definitions(${name} PRIVATE ZUVOLA_DIST_DIR="${ZUVOLA_DIST_DIR}"
                                             ZUVOLA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             ZUVOLA_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/tests")
  # An empty LABELS value would swallow the property after it, so labels are passed only when given.
  set(labels)
  if(ARG_LABELS)
    set(labels LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${labels} TIMEOUT 600)
endfunction()

# zuvola_add_test_program(<name> SOURCES <files...> [LIBS <targets...>])
#
# A small helper program that tests start as a child process (it prints, exits with a code, waits to be ended).
function(zuvola_add_test_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# zuvola_virtual_screen(<variable> <width>x<height>)
#
# Sets the variable to the command that runs a test program on a virtual X server of its own with a screen of that
# size (xvfb-run with a free display number). The server never resets: by default an X server resets whenever its
# last client leaves, and a connection that arrives meanwhile (a program starting just as a test's xdotool ends) is
# dropped before it is answered, so the program ends with "could not connect to display". On a busy machine that
# happens often enough to fail a run now and then.
function(zuvola_virtual_screen variable size)
  set(${variable} xvfb-run -a -s "-screen 0 ${size}x24 -noreset" PARENT_SCOPE)
endfunction()

# zuvola_add_screen_test(<name> TEST <ctest name> SOURCES <files...> [LIBS <targets...>] [DEPENDS <targets...>]
#                        [INCLUDES <folders...>] [TIMEOUT <seconds>])
#
# An end-to-end GoogleTest program that shows the real programs on a virtual X server (xvfb-run), registered with
# ctest as one test; it leaves its pictures in build/tests.
function(zuvola_add_screen_test name)
  cmake_parse_arguments(ARG "" "TEST;TIMEOUT" "SOURCES;LIBS;DEPENDS;INCLUDES" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  zuvola_test_environment(${name})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  target_compile_definitions(${name} PRIVATE ZUVOLA_DIST_DIR="${ZUVOLA_DIST_DIR}"
                                             ZUVOLA_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/tests")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(${name} ${ARG_DEPENDS} zuvola_layouts zuvola_pictures xcgui_kit)
  zuvola_virtual_screen(screen 1600x1000)
  add_test(NAME ${ARG_TEST} COMMAND ${screen} $<TARGET_FILE:${name}>)
  set_tests_properties(${ARG_TEST} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# zuvola_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>])
#
# A Google Benchmark program in build/bench/; never registered with ctest.
function(zuvola_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_compile_definitions(${name} PRIVATE ZUVOLA_DIST_DIR="${ZUVOLA_DIST_DIR}"
                                             ZUVOLA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# zuvola_add_module_folders()
#
# Takes in every subfolder of the current folder that has a CMakeLists.txt, in name order: tests/ and bench/ hold
# one folder per module.
macro(zuvola_add_module_folders)
  file(GLOB _zuvola_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _zuvola_children)
  foreach(_zuvola_child IN LISTS _zuvola_children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_zuvola_child}/CMakeLists.txt)
      add_subdirectory(${_zuvola_child})
    endif()
  endforeach()
endmacro()
