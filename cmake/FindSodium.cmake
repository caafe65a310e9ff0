# Finds libsodium and defines Sodium::sodium.
#
# vcpkg ships a CMake package for it; elsewhere the header and library are looked up by name. A
# static libsodium on Windows needs SODIUM_STATIC, or its header declares every function as
# imported from a DLL.
if(TARGET Sodium::sodium)
  return()
endif()

find_package(unofficial-sodium CONFIG QUIET)
if(unofficial-sodium_FOUND)
  add_library(Sodium::sodium INTERFACE IMPORTED)
  target_link_libraries(Sodium::sodium INTERFACE unofficial-sodium::sodium)
  set(Sodium_FOUND TRUE)
  return()
endif()

find_path(Sodium_INCLUDE_DIR sodium.h)
find_library(Sodium_LIBRARY NAMES sodium libsodium)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Sodium REQUIRED_VARS Sodium_LIBRARY Sodium_INCLUDE_DIR)
if(Sodium_FOUND)
  add_library(Sodium::sodium UNKNOWN IMPORTED)
  set_target_properties(Sodium::sodium PROPERTIES IMPORTED_LOCATION ${Sodium_LIBRARY}
                                                  INTERFACE_INCLUDE_DIRECTORIES ${Sodium_INCLUDE_DIR})
  if(WIN32 AND Sodium_LIBRARY MATCHES "\\.a$")
    set_property(TARGET Sodium::sodium PROPERTY INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC=1)
  endif()
endif()
mark_as_advanced(Sodium_INCLUDE_DIR Sodium_LIBRARY)
