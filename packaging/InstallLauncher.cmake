# Run by `cmake --install`: writes the desktop's launcher with the installed program's full path,
# so that it starts whether or not <prefix>/bin is on the desktop session's PATH.
# FURROWQUILL_DESKTOP_TEMPLATE and FURROWQUILL_DESKTOP_FILE are set by the install rules.
set(program "${CMAKE_INSTALL_PREFIX}/bin/furrowquill")

# Exec holds the path as a quoted argument. The desktop entry format reads a value's escapes before
# its quoting, so a backslash is written as four, a quote, backquote or dollar sign after two, and
# a percent sign doubled.
set(quoted "${program}")
string(REPLACE [[\]] [[\\\\]] quoted "${quoted}")
set(escape [[\\]])
foreach(character [["]] [[`]] [[$]])
    string(REPLACE "${character}" "${escape}${character}" quoted "${quoted}")
endforeach()
string(REPLACE "%" "%%" quoted "${quoted}")
set(FURROWQUILL_EXEC_QUOTED "\"${quoted}\"")


set(launcher "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/${FURROWQUILL_DESKTOP_FILE}")
configure_file("${FURROWQUILL_DESKTOP_TEMPLATE}" "${launcher}" @ONLY)
message(STATUS "Installing: ${launcher}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/share/applications/${FURROWQUILL_DESKTOP_FILE}")
