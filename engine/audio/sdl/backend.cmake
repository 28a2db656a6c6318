# Sound through SDL_mixer.
find_package(SDL2 REQUIRED)
find_package(SDL2_mixer REQUIRED)
target_sources(engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sdl_audio.cpp)
target_link_libraries(engine PRIVATE SDL2_mixer::SDL2_mixer SDL2::SDL2)
