# Compiler cache, fast linker, warnings and sanitizers for every target.
find_program(QUILL_CCACHE ccache)
if(QUILL_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${QUILL_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${QUILL_CCACHE}")
endif()

find_program(QUILL_MOLD mold)
if(QUILL_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports std::variant members inside std::expected as maybe
  # uninitialized in optimised builds: false positives by the hundred.
  add_compile_options(-Wno-maybe-uninitialized)
endif()

if(QUILL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(QUILL_SANITIZE=1)
endif()
