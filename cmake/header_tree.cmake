# The layers see each other's headers through trees in the build folder rather than through the
# repository root, so that a header a layer must not use is not found at all:
#   brinewake_header_tree(<var> <tree> FOLDERS <folder>... [EXCLUDE <regex>])
# links every header under the folders (less those matching EXCLUDE) into
# ${CMAKE_BINARY_DIR}/include/<tree> at its path from the repository root, and sets <var> to
# that folder. The tree is rebuilt at every configure; a header added later re-runs it.
function(brinewake_header_tree var tree)
  cmake_parse_arguments(PARSE_ARGV 2 T "" "EXCLUDE" "FOLDERS")
  set(root ${CMAKE_BINARY_DIR}/include/${tree})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${T_FOLDERS})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    if(T_EXCLUDE)
      list(FILTER headers EXCLUDE REGEX "${T_EXCLUDE}")
    endif()
    foreach(header ${headers})
      get_filename_component(dir ${root}/${header} DIRECTORY)
      file(MAKE_DIRECTORY ${dir})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${root}/${header} SYMBOLIC)
    endforeach()
  endforeach()
  set(${var} ${root} PARENT_SCOPE)
endfunction()
