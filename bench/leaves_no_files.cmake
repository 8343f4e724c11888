# Runs the benchmarks that create the whole library, briefly, with TMPDIR at a
# fresh folder, and fails when one of them fails or leaves a folder behind,
# there or in /tmp: their device folders hold copies of the model files.
#   cmake -DTEMP_DIR=... -DCOMMANDS="prog|arg|arg;prog|arg" -P leaves_no_files.cmake
file(REMOVE_RECURSE "${TEMP_DIR}")
file(MAKE_DIRECTORY "${TEMP_DIR}")
foreach(command ${COMMANDS})
  string(REPLACE "|" ";" argv "${command}")
  file(GLOB before "/tmp/votracking-*-etc-*")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${TEMP_DIR} ${argv}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${argv} failed (${result}): ${errors}")
  endif()
  file(GLOB left "${TEMP_DIR}/*" "/tmp/votracking-*-etc-*")
  if(before)
    list(REMOVE_ITEM left ${before})
  endif()
  if(left)
    message(FATAL_ERROR "${argv} left behind: ${left}")
  endif()
endforeach()
