# Finds brotli and defines Brotli::decoder and Brotli::encoder.
#
# vcpkg ships a CMake package for it; elsewhere the libraries are looked up by name (brotli's own
# static build names them *-static, and they then need brotlicommon after them).
if(TARGET Brotli::decoder)
  return()
endif()

find_package(unofficial-brotli CONFIG QUIET)
if(unofficial-brotli_FOUND)
  add_library(Brotli::decoder INTERFACE IMPORTED)
  target_link_libraries(Brotli::decoder INTERFACE unofficial::brotli::brotlidec)
  add_library(Brotli::encoder INTERFACE IMPORTED)
  target_link_libraries(Brotli::encoder INTERFACE unofficial::brotli::brotlienc)
  set(Brotli_FOUND TRUE)
  return()
endif()

find_path(Brotli_INCLUDE_DIR brotli/decode.h)
find_library(Brotli_COMMON_LIBRARY NAMES brotlicommon-static brotlicommon)
find_library(Brotli_DECODER_LIBRARY NAMES brotlidec-static brotlidec)
find_library(Brotli_ENCODER_LIBRARY NAMES brotlienc-static brotlienc)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Brotli REQUIRED_VARS Brotli_DECODER_LIBRARY Brotli_ENCODER_LIBRARY
                                  Brotli_COMMON_LIBRARY Brotli_INCLUDE_DIR)
if(Brotli_FOUND)
  add_library(Brotli::common UNKNOWN IMPORTED)
  set_target_properties(Brotli::common PROPERTIES IMPORTED_LOCATION ${Brotli_COMMON_LIBRARY}
                                                  INTERFACE_INCLUDE_DIRECTORIES ${Brotli_INCLUDE_DIR})
  foreach(part DECODER ENCODER)
    string(TOLOWER ${part} name)
    add_library(Brotli::${name} UNKNOWN IMPORTED)
    set_target_properties(Brotli::${name} PROPERTIES IMPORTED_LOCATION ${Brotli_${part}_LIBRARY}
                                                     INTERFACE_LINK_LIBRARIES Brotli::common)
  endforeach()
endif()
mark_as_advanced(Brotli_INCLUDE_DIR Brotli_COMMON_LIBRARY Brotli_DECODER_LIBRARY Brotli_ENCODER_LIBRARY)
