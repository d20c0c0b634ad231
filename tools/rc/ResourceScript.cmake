# add_resource_script(<target> <script.rc> <function>)
# Compiles a resource script at build time into a static library <target>
# holding its tables; `#include "<function>.h"` declares
# `const ResourceModule& <function>()`. Every file beside the script is an
# input, so an edited image or help text rebuilds the tables. A fault in the
# script fails the build with its file and line.
function(add_resource_script target script function)
  get_filename_component(script ${script} ABSOLUTE)
  get_filename_component(folder ${script} DIRECTORY)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${folder}/*)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(MAKE_DIRECTORY ${out})
  add_custom_command(
    OUTPUT ${out}/${function}.cpp ${out}/${function}.h
    COMMAND rc ${script} ${out}/${function}.cpp ${out}/${function}.h ${function}
    DEPENDS rc ${inputs}
    COMMENT "Compiling the resource script ${script}"
    VERBATIM)
  add_library(${target} STATIC ${out}/${function}.cpp ${out}/${function}.h)
  target_include_directories(${target} PUBLIC ${out})
  target_link_libraries(${target} PUBLIC mfc)
endfunction()
