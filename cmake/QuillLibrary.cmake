include(GoogleTest)

# quill_library(<name> [DEPS <public libs>...] [PRIVATE_DEPS <libs>...] [TEST_DEPS <libs>...])
#
# One static library from src/*.cpp with public headers in include/<name>/,
# and one GoogleTest executable <name>_tests from tests/*_test.cpp.
# Tests get QUILL_TEST_DATA (this library's tests/data folder) and
# QUILL_CORPUS_DIR (the shared real-world corpus) as string macros.
function(quill_library name)
  cmake_parse_arguments(Q "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC include PRIVATE src)
    target_link_libraries(${name} PUBLIC ${Q_DEPS} PRIVATE ${Q_PRIVATE_DEPS} fmt::fmt)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE include)
    target_link_libraries(${name} INTERFACE ${Q_DEPS})
  endif()

  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp")
  if(tests)
    add_executable(${name}_tests ${tests})
    target_include_directories(${name}_tests PRIVATE src tests)
    target_link_libraries(${name}_tests PRIVATE ${name} ${Q_TEST_DEPS} fmt::fmt GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_tests PRIVATE
      QUILL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
      QUILL_CORPUS_DIR="${QUILL_CORPUS_DIR}")
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
      PROPERTIES TIMEOUT 600)
  endif()
endfunction()
