# The OpenGL ES 3 renderer. Its entry points come from the platform's context, so it needs only
# the GLES headers here; the window and context come from the SDL platform.
target_sources(engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gl_renderer.cpp)
