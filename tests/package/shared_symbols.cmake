# cmake -DLIBRARY=<lib.so> -DSONAME=<name> -DSHOWN=<text> -DHIDDEN=<text> -DNM=<nm> -DOBJDUMP=<objdump>
#   -P shared_symbols.cmake
#
# Fails unless the shared library is named SONAME, exports a symbol whose demangled name holds
# SHOWN (its public interface) and none that holds HIDDEN (a helper of its own sources).
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE _headers COMMAND_ERROR_IS_FATAL ANY)
if(NOT _headers MATCHES "SONAME +${SONAME}\n")
  message(FATAL_ERROR "${LIBRARY} is not named ${SONAME}:\n${_headers}")
endif()
execute_process(COMMAND ${NM} -D -C --defined-only ${LIBRARY} OUTPUT_VARIABLE _symbols COMMAND_ERROR_IS_FATAL ANY)
string(FIND "${_symbols}" "${SHOWN}" _shown)
if(_shown EQUAL -1)
  message(FATAL_ERROR "${LIBRARY} does not export ${SHOWN}")
endif()
string(FIND "${_symbols}" "${HIDDEN}" _hidden)
if(NOT _hidden EQUAL -1)
  message(FATAL_ERROR "${LIBRARY} exports ${HIDDEN}, a helper of its own")
endif()
message(STATUS "${LIBRARY} (${SONAME}) exports its interface and hides its helpers")
