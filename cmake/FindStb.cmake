# Finds the stb headers (included as <stb_image.h>) and defines Stb::stb.
#
# Debian compiles the implementations into libstb; where stb is headers only (vcpkg, the Windows
# cross build) they are compiled here, once, into tw_stb.
if(TARGET Stb::stb)
  return()
endif()

find_path(Stb_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb)
find_library(Stb_LIBRARY stb)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Stb REQUIRED_VARS Stb_INCLUDE_DIR)
if(Stb_FOUND)
  if(Stb_LIBRARY)
    add_library(Stb::stb UNKNOWN IMPORTED)
    set_target_properties(Stb::stb PROPERTIES IMPORTED_LOCATION ${Stb_LIBRARY}
                                              INTERFACE_INCLUDE_DIRECTORIES ${Stb_INCLUDE_DIR})
  else()
    add_library(tw_stb STATIC ${CMAKE_CURRENT_LIST_DIR}/stb_implementation.c)
    target_include_directories(tw_stb SYSTEM PUBLIC ${Stb_INCLUDE_DIR})
    add_library(Stb::stb ALIAS tw_stb)
  endif()
endif()
mark_as_advanced(Stb_INCLUDE_DIR Stb_LIBRARY)
