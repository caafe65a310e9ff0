# The folders as layers (see the README's layout table): code in a folder uses only folders of a
# lower rank. tw_layer_rank() names a folder's rank; tw_check_layer_links() fails the configure
# step when a library or program links a target of a folder above its own.

set(TW_LAYERS
  common=0
  game/models=1
  game/world=2
  game/net=3
  game/actors=4
  game/npcs=5
  game/activities=6
  game/combat=7
  game/audio=8
  game/render=9
  game/ui=10
  game/app=11
  server=12
  host=13
  tools=13
  bench=14)

# Sets `out` to the rank of the folder holding `dir` (an absolute source path), or -1 when the
# folder is not a layer (tests/, the top level).
function(tw_layer_rank dir out)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  set(rank -1)
  set(best_len 0)
  foreach(entry IN LISTS TW_LAYERS)
    string(REPLACE "=" ";" pair ${entry})
    list(GET pair 0 folder)
    list(GET pair 1 folder_rank)
    string(LENGTH "${folder}" len)
    if((rel STREQUAL folder OR rel MATCHES "^${folder}/") AND len GREATER best_len)
      set(rank ${folder_rank})
      set(best_len ${len})
    endif()
  endforeach()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

function(tw_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tw_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The server links the simulation and ground layers, never a view or the application.
function(tw_check_layer_links)
  tw_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(violations "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "LIBRARY|EXECUTABLE")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    tw_layer_rank(${dir} rank)
    if(rank LESS 0)
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      if(NOT TARGET ${link})
        continue()
      endif()
      get_target_property(imported ${link} IMPORTED)
      if(imported)
        continue()
      endif()
      get_target_property(link_dir ${link} SOURCE_DIR)
      tw_layer_rank(${link_dir} link_rank)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
      file(RELATIVE_PATH link_rel ${PROJECT_SOURCE_DIR} ${link_dir})
      if(link_rank GREATER rank)
        list(APPEND violations "${target} (${rel}) links ${link} (${link_rel})")
      elseif(rel MATCHES "^server" AND link_rel MATCHES "^game/(audio|render|ui|app)")
        list(APPEND violations "${target} (${rel}) links the view ${link} (${link_rel})")
      elseif((rel MATCHES "^tools" AND link_rel MATCHES "^host") OR
             (rel MATCHES "^host" AND link_rel MATCHES "^tools"))
        list(APPEND violations "${target} (${rel}) links ${link} (${link_rel})")
      endif()
    endforeach()
  endforeach()
  if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "Libraries linking a layer above their own:\n  ${text}")
  endif()
endfunction()
