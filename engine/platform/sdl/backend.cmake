# The SDL2 platform: window, GL ES context, touches, mouse, keys and game controllers.
if(NOT TARGET SDL2::SDL2)
  find_package(SDL2 REQUIRED)
endif()
target_sources(engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sdl_platform.cpp)
target_link_libraries(engine PRIVATE SDL2::SDL2)
