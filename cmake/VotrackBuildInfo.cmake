# Run at build time (cmake -P): writes OUT, a header naming the source commit
# of SOURCE_DIR ("-dirty" with changes to tracked files, "unknown" outside a
# git tree) and VERSION, rewritten only when that changes, so a new commit
# rebuilds one file. The tree may belong to another user (a CI clone): git
# is told to trust it.
execute_process(
  COMMAND git -c safe.directory=* -C "${SOURCE_DIR}" rev-parse HEAD
  RESULT_VARIABLE result
  OUTPUT_VARIABLE commit
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET)
if(NOT result EQUAL 0 OR commit STREQUAL "")
  set(commit "unknown")
else()
  execute_process(
    COMMAND git -c safe.directory=* -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
    RESULT_VARIABLE result
    OUTPUT_VARIABLE changes
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  if(NOT result EQUAL 0 OR NOT changes STREQUAL "")
    string(APPEND commit "-dirty")
  endif()
endif()
file(WRITE "${OUT}.new" "#define VOTRACK_SOURCE_COMMIT \"${commit}\"\n#define VOTRACK_LIBRARY_VERSION \"${VERSION}\"\n")
configure_file("${OUT}.new" "${OUT}" COPYONLY)
file(REMOVE "${OUT}.new")
