# One library per folder of src/, one test executable per folder of tests/.
# Sources are collected from the folder, so adding a file needs no edit here.

# velmora_library(<name> [DEPS targets...])
# Builds src/<name> into the static library velmora_<name>; includes are "<name>/file.h".
function(velmora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(cpp_files ${sources})
  list(FILTER cpp_files INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_files)
    return()  # a folder with headers only so far
  endif()
  add_library(velmora_${name} STATIC ${sources})
  target_include_directories(velmora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  foreach(dep IN LISTS ARG_DEPS)
    # Libraries of later folders may not exist yet in an early checkout.
    if(dep MATCHES "^velmora_" AND NOT TARGET ${dep})
      continue()
    endif()
    target_link_libraries(velmora_${name} PUBLIC ${dep})
  endforeach()
endfunction()

# velmora_test(<name> [GUI] [DEPS targets...])
# Builds tests/<name>/*.cpp into test_<name> with a main that isolates the user's folders.
function(velmora_test name)
  cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "^velmora_" AND NOT TARGET ${dep})
      message(STATUS "test_${name}: ${dep} is not built yet, skipping")
      return()
    endif()
  endforeach()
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
  gtest_discover_tests(test_${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
