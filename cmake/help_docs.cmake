# Documents made at build time from the programs' own help, so that they say what the programs
# do: the bash completion of zsprite (from `zsprite --help` and each command's --help) and, when
# help2man is installed, the man pages zsprite(1) (with every command's help) and zsprite-gui(1).
# Their install rules belong to the component `programs`, the package zsprite.
set(help_docs_dir ${PROJECT_BINARY_DIR}/help-docs)
set(help_docs "")

if(TARGET zsprite)
  set(completion ${help_docs_dir}/completions/zsprite)
  add_custom_command(OUTPUT ${completion}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${help_docs_dir}/completions
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/bash_completion.sh $<TARGET_FILE:zsprite> > ${completion}
    DEPENDS zsprite ${PROJECT_SOURCE_DIR}/cmake/bash_completion.sh
    COMMENT "Generating the bash completion of zsprite from its help")
  list(APPEND help_docs ${completion})
  if(ZSPRITE_INSTALL)
    install(FILES ${completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
            COMPONENT programs)
  endif()
endif()

find_program(HELP2MAN help2man)
find_program(GZIP gzip)
if(NOT HELP2MAN OR NOT GZIP)
  message(STATUS "help2man or gzip not found: no man pages")
else()
  # help2man runs `PROGRAM --help` and `--version`; a wrapper of the program's name gives it the
  # usage block in the form it takes for the synopsis.
  set(man_src ${PROJECT_SOURCE_DIR}/cmake/man)
  foreach(program zsprite zsprite-gui)
    if(NOT TARGET ${program})
      continue()
    endif()
    set(wrapper ${help_docs_dir}/bin/${program})
    file(GENERATE OUTPUT ${wrapper}
      CONTENT "#!/bin/sh\nexec sh '${man_src}/help_filter.sh' '$<TARGET_FILE:${program}>' \"$@\"\n"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(includes -i ${man_src}/${program}.h2m)
    set(depends ${program} ${man_src}/${program}.h2m ${man_src}/help_filter.sh)
    if(program STREQUAL "zsprite")
      set(name "16-bit sprite engine benchmark and picture-set tools")
      set(commands ${help_docs_dir}/zsprite-commands.h2m)
      add_custom_command(OUTPUT ${commands}
        COMMAND sh ${man_src}/commands.sh $<TARGET_FILE:zsprite> > ${commands}
        DEPENDS zsprite ${man_src}/commands.sh ${man_src}/help2roff.awk
        COMMENT "Generating the commands of zsprite(1) from each command's help")
      list(APPEND includes -i ${commands})
      list(APPEND depends ${commands})
    else()
      set(name "the window of the zsprite benchmark")
    endif()
    set(page ${help_docs_dir}/man1/${program}.1)
    add_custom_command(OUTPUT ${page} ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${help_docs_dir}/man1
      COMMAND ${HELP2MAN} --no-info --name=${name} ${includes}
              --output=${page} ${wrapper}
      COMMAND ${GZIP} -9nf -k ${page}
      DEPENDS ${depends}
      COMMENT "Generating ${program}(1) from its help")
    list(APPEND help_docs ${page}.gz)
    if(ZSPRITE_INSTALL)
      install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
    endif()
  endforeach()
endif()

if(help_docs)
  add_custom_target(help_docs ALL DEPENDS ${help_docs})
endif()
