# HTTP through libcurl's multi interface.
find_package(CURL REQUIRED)
target_sources(engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/curl_http.cpp)
target_link_libraries(engine PRIVATE CURL::libcurl)
