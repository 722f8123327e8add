# libjpeg with the 62 API: Debian's libjpeg62-turbo natively; for Windows, Debian's
# libjpeg-turbo source cross-built once per build folder as a static library.
if(WIN32)
  set(KW_JPEG_ROOT ${CMAKE_BINARY_DIR}/deps/jpeg)
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-libjpeg ${KW_JPEG_ROOT}
                  COMMAND_ERROR_IS_FATAL ANY)
  add_library(kw_jpeg STATIC IMPORTED GLOBAL)
  set_target_properties(kw_jpeg PROPERTIES IMPORTED_LOCATION ${KW_JPEG_ROOT}/lib/libjpeg.a
                        INTERFACE_INCLUDE_DIRECTORIES ${KW_JPEG_ROOT}/include)
else()
  find_library(KW_JPEG_LIB NAMES libjpeg.so.62 jpeg REQUIRED)
  find_path(KW_JPEG_INCLUDE jpeglib.h REQUIRED)
  add_library(kw_jpeg UNKNOWN IMPORTED GLOBAL)
  set_target_properties(kw_jpeg PROPERTIES IMPORTED_LOCATION ${KW_JPEG_LIB}
                        INTERFACE_INCLUDE_DIRECTORIES ${KW_JPEG_INCLUDE})
endif()
