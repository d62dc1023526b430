# cmake -DFILES=<file>|<file>... -P run_paths.cmake
#
# Fails when a program's or a library's run path holds an empty entry, which the dynamic loader
# takes for the current folder: whoever may write the folder the program is started in could give
# it a library of their own.
string(REPLACE "|" ";" _files "${FILES}")
foreach(_file IN LISTS _files)
  file(READ_ELF "${_file}" RPATH _rpath RUNPATH _runpath)
  foreach(_path IN ITEMS "${_rpath}" "${_runpath}")
    # The entries come as a list (";" between them), or as the file holds them (":").
    if(NOT _path STREQUAL "" AND _path MATCHES "(^[:;]|[:;][:;]|[:;]$)")
      string(REPLACE ";" ":" _path "${_path}")
      message(FATAL_ERROR "${_file} has the run path '${_path}', whose empty entry is the current folder")
    endif()
  endforeach()
endforeach()
message(STATUS "no empty run path entry in ${_files}")
