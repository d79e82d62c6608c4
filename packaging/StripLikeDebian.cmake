# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the staged files before it builds the package: strips the
# programs and the window program's tools module as Debian's own packaging
# does, dropping the symbol tables and the compiler's .comment and .note
# sections as well as the debug information.
find_program(VORLA_STRIP NAMES strip REQUIRED)
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*"
                   "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/libexec/vorla/*"
                   "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/lib/vorla/*")
foreach(program ${programs})
  execute_process(COMMAND ${VORLA_STRIP} --remove-section=.comment --remove-section=.note
                          --strip-unneeded ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
