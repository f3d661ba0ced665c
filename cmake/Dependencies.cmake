# Imported targets for the system libraries the project links.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(GTest REQUIRED)
# g++ 12 has no <format>: text formatting comes from {fmt}.
find_package(fmt REQUIRED)

pkg_check_modules(LIBIDN REQUIRED IMPORTED_TARGET libidn)

# MuPDF is linked statically; its pkg-config file lists the static dependencies.
pkg_check_modules(MUPDF IMPORTED_TARGET mupdf)
if(MUPDF_FOUND)
  add_library(quill_mupdf INTERFACE)
  execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --static --libs mupdf
                  OUTPUT_VARIABLE _mupdf_libs OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(_mupdf_libs UNIX_COMMAND "${_mupdf_libs}")
  target_link_directories(quill_mupdf INTERFACE /usr/lib)
  target_link_libraries(quill_mupdf INTERFACE ${_mupdf_libs} -lharfbuzz Threads::Threads)
  target_include_directories(quill_mupdf INTERFACE ${MUPDF_INCLUDE_DIRS})
  target_compile_definitions(quill_mupdf INTERFACE FZ_ENABLE_ICC=0)
  add_library(Quill::mupdf ALIAS quill_mupdf)
endif()

pkg_check_modules(FREETYPE IMPORTED_TARGET freetype2)
pkg_check_modules(HARFBUZZ IMPORTED_TARGET harfbuzz)
pkg_check_modules(FRIBIDI IMPORTED_TARGET fribidi)
pkg_check_modules(FONTCONFIG IMPORTED_TARGET fontconfig)
pkg_check_modules(TESSERACT IMPORTED_TARGET tesseract)
pkg_check_modules(LEPTONICA IMPORTED_TARGET lept)
find_package(ICU COMPONENTS uc i18n data)
