# The browser build: Emscripten, with the libraries scripts/web-deps built under build/web-deps.
# The header-only libraries come from there too, staged apart from /usr/include so that none of
# the host's C library headers can reach the WebAssembly compiler.
set(BRINEWAKE_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Libraries built for the browser (scripts/web-deps)")
if(NOT EXISTS "${BRINEWAKE_WEB_DEPS}/lib/libcrypto.a")
  message(FATAL_ERROR "no browser libraries under ${BRINEWAKE_WEB_DEPS}; run scripts/web-deps (or make web)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${BRINEWAKE_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${BRINEWAKE_WEB_DEPS}")
set(BULLET_ROOT "${BRINEWAKE_WEB_DEPS}")
# The game has no soft bodies, so that library is not built; Bullet's finder asks for it all the
# same, and is given one it already links.
set(BULLET_SOFTBODY_LIBRARY "${BRINEWAKE_WEB_DEPS}/lib/libBulletDynamics.a" CACHE FILEPATH "no soft bodies in the game")
set(OPENSSL_ROOT_DIR "${BRINEWAKE_WEB_DEPS}")
set(OPENSSL_USE_STATIC_LIBS ON)
set(ICU_ROOT "${BRINEWAKE_WEB_DEPS}")
set(GTest_ROOT "${BRINEWAKE_WEB_DEPS}")

# The code catches exceptions, so they are on, compiling and linking.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# libc++ 13 keeps coroutines in std::experimental; cmake/web/include maps them into std, and
# clang's note that it will stop taking them from there is known.
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/cmake/web/include")
add_compile_options(-Wno-deprecated-experimental-coroutine)

function(brinewake_header_library target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE "${BRINEWAKE_WEB_DEPS}/include")
endfunction()
brinewake_header_library(fmt::fmt)
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
brinewake_header_library(spdlog::spdlog)
target_link_libraries(spdlog::spdlog INTERFACE fmt::fmt)
brinewake_header_library(nlohmann_json::nlohmann_json)
brinewake_header_library(glm::glm)
brinewake_header_library(CLI11::CLI11)

find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
target_link_libraries(ICU::uc INTERFACE ICU::data)

# SDL and SDL_mixer, compiled from their sources by scripts/web-deps.
foreach(lib SDL2 SDL2_mixer)
  add_library(${lib}::${lib} STATIC IMPORTED GLOBAL)
  set_target_properties(${lib}::${lib} PROPERTIES IMPORTED_LOCATION "${BRINEWAKE_WEB_DEPS}/lib/lib${lib}.a"
                        INTERFACE_INCLUDE_DIRECTORIES "${BRINEWAKE_WEB_DEPS}/include/SDL2")
endforeach()
target_link_libraries(SDL2_mixer::SDL2_mixer INTERFACE SDL2::SDL2)
# Emscripten's sysroot has an SDL2 config of its own, which would fetch its ports.
set(SDL2_DIR "${BRINEWAKE_WEB_DEPS}/lib/cmake/SDL2" CACHE PATH "not used by the browser build" FORCE)
set(SDL2_mixer_DIR "${BRINEWAKE_WEB_DEPS}/lib/cmake/SDL2_mixer" CACHE PATH "not used by the browser build" FORCE)

# The page: what the browser loads beside the .js and the .wasm. The font and the trimmed ICU
# data are preloaded into the virtual file system at the paths the game reads them from.
file(GLOB BRINEWAKE_ICU_DATA "${BRINEWAKE_WEB_DEPS}/share/icu/icudt*.dat")
get_filename_component(BRINEWAKE_ICU_DATA_NAME "${BRINEWAKE_ICU_DATA}" NAME)
set(BRINEWAKE_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
# SDL's audio and its callbacks need two of Emscripten's JS helpers; their names start with a
# dollar sign, which no shell passes on, so they go in a file.
file(WRITE "${CMAKE_BINARY_DIR}/library_funcs.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
# The fetch() transport hands replies over in memory it allocates from JS.
file(WRITE "${CMAKE_BINARY_DIR}/exported_funcs.json" "[\"_main\", \"_malloc\", \"_free\"]\n")
set(BRINEWAKE_WEB_LINK_OPTIONS
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library_funcs.json"
    "-sEXPORTED_FUNCTIONS=@${CMAKE_BINARY_DIR}/exported_funcs.json"
    "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"ENV\",\"UTF8ToString\"]")
