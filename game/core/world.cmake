# tw_world: the world model and its document. Headless: the server and the city generator link it.
find_package(simdjson REQUIRED)
add_library(tw_world STATIC
  ${CMAKE_CURRENT_LIST_DIR}/world_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_map_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_physics.cpp)
target_include_directories(tw_world PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tw_world PUBLIC tw_common PRIVATE simdjson::simdjson)
tw_warnings(tw_world)

if(TW_BUILD_TESTS)
  tw_add_test(tw_world_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/world_map_test.cpp ${CMAKE_CURRENT_LIST_DIR}/world_map_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/world_physics_test.cpp
    LIBS tw_world)
endif()
