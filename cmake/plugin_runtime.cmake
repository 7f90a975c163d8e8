# Lists the parts of the C++ runtime that zeb's plug-ins use: the symbols
# they leave undefined that the shared runtime (libstdc++.so) defines. zeb
# is linked with the static runtime; the linker script OUTPUT.ld makes it
# hold those parts (EXTERN pulls them out of the archive) and OUTPUT.dynlist
# shows them to the plug-ins, which are linked without a runtime of their
# own. zeb's other symbols stay hidden.
#   cmake -DNM=nm -DRUNTIME=libstdc++.so -DPLUGIN_DIR=dir -DOUTPUT=path -P plugin_runtime.cmake

function(symbols_of file options out)
  execute_process(COMMAND ${NM} -D ${options} --format=posix ${file} OUTPUT_VARIABLE listed
                  COMMAND_ERROR_IS_FATAL ANY)
  # "name@VERSION type ...": the name alone, one a line.
  string(REGEX REPLACE "(@[^ \n]*)?( [^\n]*)?\n" "\n" names "${listed}")
  set(${out} "\n${names}" PARENT_SCOPE)
endfunction()

symbols_of(${RUNTIME} --defined-only runtime)
set(symbols "")
file(GLOB plugins ${PLUGIN_DIR}/*.so)
foreach(plugin ${plugins})
  execute_process(COMMAND ${NM} -D --undefined-only --format=posix ${plugin} OUTPUT_VARIABLE listed
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "(^|\n)[^ \n]+" names "${listed}")
  foreach(name ${names})
    string(STRIP "${name}" name)
    # A versioned name (__cxa_atexit@GLIBC_2.2.5) comes from a library the
    # plug-in names itself.
    if(name MATCHES "@")
      continue()
    endif()
    string(FIND "${runtime}" "\n${name}\n" at)
    if(at GREATER -1)
      list(APPEND symbols ${name})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES symbols)
list(SORT symbols)

function(write_if_changed file text)
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${file} "${text}")
  endif()
endfunction()
string(REPLACE ";" "\n  " lines "${symbols}")
write_if_changed(${OUTPUT}.ld "/* Made by plugin_runtime.cmake. */\nEXTERN(\n  ${lines}\n)\n")
string(REPLACE ";" ";\n  " lines "${symbols}")
write_if_changed(${OUTPUT}.dynlist "/* Made by plugin_runtime.cmake. */\n{\n  ${lines};\n};\n")
