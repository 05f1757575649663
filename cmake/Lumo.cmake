# Shared build settings and helpers.

# Pixel arithmetic must follow its integer and float rules exactly.
set(LUMO_COMMON_FLAGS -Wall -Wextra -Wno-unused-parameter -ffp-contract=off -fno-fast-math)
if(LUMO_WERROR)
  list(APPEND LUMO_COMMON_FLAGS -Werror)
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${LUMO_COMMON_FLAGS}>")

if(LUMO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Under libFuzzer every library carries coverage counters, so the fuzzers can steer
# through the parsers they call rather than only through their own entry files.
# libFuzzer takes each library's counters once, when it is loaded, and clears them before
# every input: a library unloaded again (a music module freed by its player) would leave
# it clearing memory that is gone, so in these builds loaded modules stay loaded.
if(LUMO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_compile_definitions(LUMO_KEEP_MODULES_LOADED=1)
endif()

# Adds each listed folder that has a CMakeLists.txt (areas arrive one by one).
function(lumo_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# lumo_area_library(<name> [SHARED] DEPS <libs...> [SOURCES <extra...>])
# A library made of every .cpp in the current folder.
function(lumo_area_library name)
  cmake_parse_arguments(ARG "SHARED" "" "DEPS;SOURCES;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources AND NOT ARG_SOURCES)
    # An area with no code yet still exists as a target, so its dependants link.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/framework)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources} ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${sources} ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/framework)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# Every test process keeps its files in a home of its own under here (cmake/TestMain.cpp
# for the test binaries, tests/support/TestHome.sh for every other test command).
set(LUMO_TEST_HOMES ${CMAKE_BINARY_DIR}/homes)

# lumo_add_test(NAME <name> COMMAND <program or target> [arguments...])
# A CTest test whose command runs in a fresh home of its own (HOME, the XDG folders and
# TMPDIR), so it writes nothing outside the build tree.
function(lumo_add_test)
  cmake_parse_arguments(ARG "" "NAME" "COMMAND" ${ARGN})
  list(POP_FRONT ARG_COMMAND program)
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  add_test(NAME ${ARG_NAME}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/support/TestHome.sh ${LUMO_TEST_HOMES} ${program} ${ARG_COMMAND})
endfunction()

# lumo_area_tests(<area> LIBS <libs...>)
# One GoogleTest binary per area, test_<area>, from every *_test.cpp in the folder;
# every case is a CTest test labelled with the area.
function(lumo_area_tests area)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${area} ${sources} ${PROJECT_SOURCE_DIR}/cmake/TestMain.cpp)
  target_compile_definitions(test_${area} PRIVATE LUMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                  LUMO_TEST_HOMES="${LUMO_TEST_HOMES}")
  target_link_libraries(test_${area} PRIVATE ${ARG_LIBS} lumo_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(test_${area}
    PROPERTIES LABELS ${area}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()
