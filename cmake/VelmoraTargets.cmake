# One library per folder of src/, one test executable per folder of tests/.
# Sources are collected from the folder, so adding a file needs no edit here.
# A dependency that does not exist, or a folder without sources, stops the configuration: a
# target skipped in silence would leave code unbuilt and tests unrun while the build looks green.

# Fails the configuration unless every velmora_* entry of `deps` is an existing target.
function(velmora_require_targets owner)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^velmora_" AND NOT TARGET ${dep})
      message(FATAL_ERROR "${owner} depends on ${dep}, which is not defined; "
                          "libraries must be added in dependency order (src/CMakeLists.txt)")
    endif()
  endforeach()
endfunction()

# velmora_library(<name> [DEPS targets...])
# Builds src/<name> into the static library velmora_<name>; includes are "<name>/file.h".
# Qt Designer forms (.ui) and resource files (.qrc) of the folder are compiled in too.
function(velmora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(cpp_files ${sources})
  list(FILTER cpp_files INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_files)
    message(FATAL_ERROR "velmora_${name}: no .cpp file in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  velmora_require_targets(velmora_${name} ${ARG_DEPS})
  add_library(velmora_${name} STATIC ${sources})
  target_include_directories(velmora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(velmora_${name} PUBLIC ${ARG_DEPS})
endfunction()

# velmora_test(<name> [GUI] [DEPS targets...])
# Builds tests/<name>/*.cpp into test_<name> with a main that isolates the user's folders.
function(velmora_test name)
  cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "test_${name}: no test source in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  velmora_require_targets(test_${name} ${ARG_DEPS})
  add_executable(test_${name} ${sources})
  if(ARG_GUI)
    target_link_libraries(test_${name} PRIVATE velmora_test_gui_main)
  else()
    target_link_libraries(test_${name} PRIVATE velmora_test_core_main)
  endif()
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
    VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMORA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  # A test that holds a text's cost to a time limit ("...LinearTime") runs alone: beside a full
  # parallel run its wall-clock time says more about the machine's load than about the code.
  gtest_discover_tests(test_${name}
    TEST_FILTER "-*LinearTime*"
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  gtest_discover_tests(test_${name}
    TEST_FILTER "*LinearTime*"
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" RUN_SERIAL TRUE)
endfunction()
