# One static library per folder; sources are globbed so a new file needs no CMake edit.
set(LASHKAR_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wno-missing-field-initializers)

# Headers are included by their path from the repository root ("engine/core/Scene.h"), but a
# library never gets the root as an include folder: it gets a folder of its own under the build
# tree holding one link, <path> -> the source folder. So a library sees its own headers and those
# of the libraries it links (their folders come with them), and an include of anything else fails
# to compile: "fatal error: game/shell/Game.h: No such file or directory".
function(lashkar_expose target path)
  string(REPLACE "/" "_" slot ${path})
  set(root ${CMAKE_BINARY_DIR}/layers/${slot})
  get_filename_component(parent ${root}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${path})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# EXPOSE: the source folder (from the repository root) the library's headers are included by;
# without it the library sees the whole root (test support only).
function(lashkar_module name dir)
  cmake_parse_arguments(M "" "EXPOSE" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_compile_options(${name} PRIVATE ${LASHKAR_WARNINGS})
    target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
  if(M_EXPOSE)
    lashkar_expose(${name} ${M_EXPOSE})
  elseif(srcs)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  else()
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# A test executable per folder of tests/, discovered by CTest.
function(lashkar_test_dir name dir)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/main/TestMain.cpp)
  target_compile_options(${name} PRIVATE ${LASHKAR_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    LASHKAR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    LASHKAR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Tests read the generated atlas, sounds and fonts.
  if(TARGET lashkar_assets)
    add_dependencies(${name} lashkar_assets)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;LASHKAR_SERVER_ONLINE=false;LASHKAR_SOURCE_DIR=${CMAKE_SOURCE_DIR};LASHKAR_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
