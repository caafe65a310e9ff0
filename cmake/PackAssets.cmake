# tw_pack_assets(<library> FUNCTION <fn> ROOTS <dir>=<prefix>... [DEPENDS <files or targets>...])
#
# Creates the static library <library> holding every file under the given folders as a compiled-in
# asset table, reachable through `const tw::AssetTable& tw::<fn>()`. The table is rebuilt when a
# file is added, removed or changed.
function(tw_pack_assets library)
  cmake_parse_arguments(P "" "FUNCTION" "ROOTS;DEPENDS" ${ARGN})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${library}_pack)
  set(inputs)
  foreach(root_spec IN LISTS P_ROOTS)
    string(FIND "${root_spec}" "=" eq)
    string(SUBSTRING "${root_spec}" 0 ${eq} root)
    if(IS_DIRECTORY ${root})
      file(GLOB_RECURSE files CONFIGURE_DEPENDS ${root}/*)
      list(APPEND inputs ${files})
    endif()
  endforeach()
  if(MSVC)
    set(embed ${out_dir}/${library}_blob.cpp)
    set(mode --c-array)
  else()
    set(embed ${out_dir}/${library}_blob.S)
    set(mode)
  endif()
  add_custom_command(
    OUTPUT ${out_dir}/${library}_table.cpp ${embed} ${out_dir}/${library}.bin
    COMMAND ${TW_ASSET_PACKER_COMMAND} --out ${out_dir} --name ${library} --function ${P_FUNCTION} ${mode}
            ${P_ROOTS}
    DEPENDS ${TW_ASSET_PACKER_COMMAND} ${inputs} ${P_DEPENDS}
    COMMENT "Packing assets into ${library}"
    VERBATIM)
  add_library(${library} STATIC ${out_dir}/${library}_table.cpp ${embed})
  set_source_files_properties(${embed} PROPERTIES OBJECT_DEPENDS ${out_dir}/${library}.bin)
  target_link_libraries(${library} PUBLIC tw_common)
endfunction()
