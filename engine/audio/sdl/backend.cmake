# Sound through SDL_mixer.
# The browser build brings its own SDL targets (cmake/web.cmake).
if(NOT TARGET SDL2_mixer::SDL2_mixer)
  find_package(SDL2 REQUIRED)
  find_package(SDL2_mixer REQUIRED)
endif()
target_sources(engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sdl_audio.cpp)
target_link_libraries(engine PRIVATE SDL2_mixer::SDL2_mixer SDL2::SDL2)
