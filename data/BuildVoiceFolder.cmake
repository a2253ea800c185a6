# Lays out the entries of the demo card's minimal default voice: the six
# text tables compiled with langc (version 206) under the names the voice
# reader looks for, and the voice configuration.
# Variables: SOURCE (the folder data/voice), OUTPUT, LANGC.
file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
execute_process(COMMAND "${LANGC}" -v 206 "${OUTPUT}/table%d" "${SOURCE}/VoxaEN.txt" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "langc could not compile the voice's text tables")
endif()
set(number 1)
foreach(name IN ITEMS KVCountries KVGroups KVCategories KVFavourites KVDemo KVUI)
  file(RENAME "${OUTPUT}/table${number}" "${OUTPUT}/${name}")
  math(EXPR number "${number} + 1")
endforeach()
file(COPY "${SOURCE}/configV3.xml" DESTINATION "${OUTPUT}")
file(RENAME "${OUTPUT}/configV3.xml" "${OUTPUT}/configV3")
