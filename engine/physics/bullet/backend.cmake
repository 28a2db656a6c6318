# Physics on Bullet. CMake's own FindBullet gives absolute include and library paths; the config
# file that Debian's package ships has relative include paths that do not resolve.
find_package(Bullet REQUIRED)
target_sources(engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/bullet_world.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bullet_shapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bullet_parking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bullet_step.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bullet_queries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/components.cpp)
# SYSTEM: Bullet's own headers do not build cleanly under our warning set.
target_include_directories(engine SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
target_link_libraries(engine PRIVATE ${BULLET_LIBRARIES})
