# trevant_library(NAME SOURCES... [DEPS targets...])
# One library per subsystem folder; DEPS names the targets it uses, so the
# target graph mirrors the layering of the code.
function(trevant_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# In the sanitizer build the test and benchmark programs' own files are compiled without
# optimisation: they are mostly assertions and set-up (the libraries they call keep -O1), and
# optimising them took about half of their compile time, which is over half of the whole build.
# Benchmarks are only compiled there; their timed build (scripts/bench) is untouched.
function(trevant_unoptimised_checks name)
  if(TREVANT_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  endif()
endfunction()

# A program that reaches the application object (trevant_app) also links the composition that
# builds it (trevant_compose, above every subsystem). The main loop calls the composition's
# install_subsystems(), so a program that reaches the main loop links it just before the
# composition.
function(trevant_link_composition name)
  set(stack ${ARGN})
  set(seen "")
  while(stack)
    list(POP_BACK stack t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(libs ${t} INTERFACE_LINK_LIBRARIES)
    if(libs)
      list(APPEND stack ${libs})
    endif()
  endwhile()
  if("trevant_mainloop" IN_LIST seen)
    target_link_libraries(${name} PRIVATE trevant_mainloop trevant_compose)
  elseif("trevant_app" IN_LIST seen)
    target_link_libraries(${name} PRIVATE trevant_compose)
  endif()
endfunction()

# trevant_test(NAME SOURCES... DEPS targets... [GUI])
# A GoogleTest program registered with CTest. GUI tests open windows: they carry the label "gui"
# and each runs on a virtual display of its own (tests/support/own_display.sh), so the windows of
# programs run side by side never lie over each other.
function(trevant_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} trevant_test_support GTest::gtest GTest::gtest_main)
  trevant_link_composition(${name} ${ARG_DEPS})
  trevant_unoptimised_checks(${name})
  # A test program's files are compiled a few to a unit: each file's own unit compiled the same
  # test framework and library templates again, a fifth of the tests' compile time.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 4)
  if(ARG_GUI)
    # The software GL driver stays loaded until the leak check at exit (keep_gl_driver.cpp).
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/keep_gl_driver.cpp)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/keep_gl_driver.cpp PROPERTIES COMPILE_DEFINITIONS
      "TREVANT_GL_DRIVER_PATH=\"/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri/swrast_dri.so\"" SKIP_UNITY_BUILD_INCLUSION ON)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/own_display.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS "gui")
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "headless")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "TREVANT_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
endfunction()

# trevant_bench(NAME SOURCES... DEPS targets...)
function(trevant_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  trevant_link_composition(${name} ${ARG_DEPS})
  trevant_unoptimised_checks(${name})
endfunction()
