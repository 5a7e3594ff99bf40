# Installs the build into a staging folder (DESTDIR) and checks that every man page of
# man/ lands in section 1 of the installation's manual folder, and the bash completion
# under each command's name. Nothing is installed
# outside the staging folder.
file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${STAGE}"
                        "${CMAKE_COMMAND}" --install "${BUILD}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
if(NOT PAGES)
  message(FATAL_ERROR "no man page in man/")
endif()
foreach(page ${PAGES})
  get_filename_component(name "${page}" NAME)
  set(installed "${STAGE}${MANDIR}/man1/${name}")
  if(NOT EXISTS "${installed}")
    message(FATAL_ERROR "${name} is not installed as ${installed}")
  endif()
  file(READ "${page}" want)
  file(READ "${installed}" got)
  if(NOT want STREQUAL got)
    message(FATAL_ERROR "${installed} differs from ${page}")
  endif()
endforeach()
foreach(command ${COMMANDS})
  set(installed "${STAGE}${DATADIR}/bash-completion/completions/${command}")
  if(NOT EXISTS "${installed}")
    message(FATAL_ERROR "the completion of ${command} is not installed as ${installed}")
  endif()
endforeach()
file(REMOVE_RECURSE "${STAGE}")
