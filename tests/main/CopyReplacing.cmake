# Copies a file or folder into a folder, replacing what is there. file(COPY)
# alone leaves out a file whose copy there differs from it in time by less
# than a second: a database the first start's notices wrote just after the
# previous run wrote its own would stay in place of the one copied.
function(copy_replacing item destination)
  get_filename_component(name "${item}" NAME)
  if(IS_DIRECTORY "${item}")
    file(GLOB_RECURSE brought RELATIVE "${item}" "${item}/*")
    list(TRANSFORM brought PREPEND "${destination}/${name}/")
  else()
    set(brought "${destination}/${name}")
  endif()
  file(REMOVE ${brought})
  file(COPY "${item}" DESTINATION "${destination}")
endfunction()
