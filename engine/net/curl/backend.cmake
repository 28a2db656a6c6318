# HTTP through libcurl's multi interface; the browser build has fetch() instead (net/fetch).
if(NOT EMSCRIPTEN)
  find_package(CURL REQUIRED)
  target_sources(engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/curl_http.cpp)
  target_link_libraries(engine PRIVATE CURL::libcurl)
endif()
