# HTTP through the browser's fetch() in the browser build.
if(EMSCRIPTEN)
  target_sources(engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/fetch_http.cpp)
endif()
