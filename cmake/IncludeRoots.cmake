# Include roots that hold only what a layer may see. Sources include each other as
# "core/api/ApiClient.h", "shared/controls/Icons.h"...: a root is a folder in the build tree with
# one link per source folder it lets through, so a target given the core root finds "core/..."
# and nothing beside it; a "features/..." include there fails to compile.
#
#   corvani_include_root(<name> <source folder>...)
# sets CORVANI_<NAME>_ROOT (upper case) in the caller's scope to the root's folder.
function(corvani_include_root name)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${ARGN})
    get_filename_component(leaf ${folder} NAME)
    set(link ${root}/${leaf})
    if(IS_SYMLINK ${link})
      file(READ_SYMLINK ${link} target)
      if(target STREQUAL folder)
        continue()
      endif()
      file(REMOVE ${link})
    endif()
    file(CREATE_LINK ${folder} ${link} RESULT failed SYMBOLIC)
    if(failed AND CMAKE_HOST_WIN32)
      # Symbolic links need a privilege on Windows; a junction does not.
      file(TO_NATIVE_PATH ${link} native_link)
      file(TO_NATIVE_PATH ${folder} native_folder)
      execute_process(COMMAND cmd /c mklink /J ${native_link} ${native_folder}
        RESULT_VARIABLE failed OUTPUT_QUIET)
    endif()
    if(failed)
      message(FATAL_ERROR "Cannot link ${link} to ${folder}: ${failed}")
    endif()
  endforeach()
  string(TOUPPER ${name} upper)
  set(CORVANI_${upper}_ROOT ${root} PARENT_SCOPE)
endfunction()
