# Finds Dear ImGui with its SDL2 platform backend, its SDL_Renderer backend and its FreeType font
# builder, and defines tw_imgui, the one target the client links for all of it.
#
# vcpkg and the Windows cross build install a CMake package (imgui::imgui) whose library holds the
# backends. Debian ships the core with the SDL2 backend and the font builder in libimgui, and the
# SDL_Renderer backend only as an example source, compiled here.
if(TARGET tw_imgui)
  return()
endif()

find_package(imgui CONFIG QUIET)
if(imgui_FOUND)
  add_library(tw_imgui INTERFACE)
  target_link_libraries(tw_imgui INTERFACE imgui::imgui tw_sdl2 Freetype::Freetype Stb::stb)
  set(TwImGui_FOUND TRUE)
  return()
endif()

find_path(TwImGui_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui)
find_library(TwImGui_LIBRARY imgui)
find_path(TwImGui_BACKEND_SOURCE_DIR imgui_impl_sdlrenderer.cpp
          HINTS ${TwImGui_INCLUDE_DIR}/backends /usr/share/doc/libimgui-dev/examples/backends
          DOC "Folder holding imgui_impl_sdlrenderer.cpp")
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(TwImGui REQUIRED_VARS TwImGui_LIBRARY TwImGui_INCLUDE_DIR
                                  TwImGui_BACKEND_SOURCE_DIR)
if(TwImGui_FOUND)
  # The library as a target of its own that names what it needs, so that FreeType always follows
  # it on a link line (the linker drops a shared library that nothing before it needed).
  add_library(TwImGui::library UNKNOWN IMPORTED)
  set_target_properties(TwImGui::library PROPERTIES IMPORTED_LOCATION ${TwImGui_LIBRARY}
                        INTERFACE_LINK_LIBRARIES "Stb::stb;tw_sdl2;Freetype::Freetype")
  add_library(tw_imgui STATIC ${TwImGui_BACKEND_SOURCE_DIR}/imgui_impl_sdlrenderer.cpp)
  target_include_directories(tw_imgui SYSTEM PUBLIC ${TwImGui_INCLUDE_DIR}/backends
                                                    ${TwImGui_INCLUDE_DIR})
  target_link_libraries(tw_imgui PUBLIC TwImGui::library Stb::stb tw_sdl2 Freetype::Freetype)
endif()
mark_as_advanced(TwImGui_INCLUDE_DIR TwImGui_LIBRARY TwImGui_BACKEND_SOURCE_DIR)
