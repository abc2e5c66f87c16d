# Run by `cmake --install`: writes the desktop entry with the program as it
# is installed under the prefix given now (`--prefix`), which may differ from
# the one the build was configured with, and installs it.
#
# In: PELU_APP_ID, PELU_DESKTOP_TEMPLATE, PELU_DESKTOP_WORK (a folder of the
# build), PELU_INSTALL_BINDIR and PELU_INSTALL_DATADIR (relative to the prefix
# or absolute).

function(pelu_install_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

pelu_install_path(program "${PELU_INSTALL_BINDIR}/pelu")
pelu_install_path(applications "${PELU_INSTALL_DATADIR}/applications")
cmake_path(NORMAL_PATH program)

# The program as one argument of Exec: quoted when it holds anything but
# plain path characters, with ", `, $ and \ escaped inside the quotes, then
# every backslash escaped once more for the string value, and % doubled.
if(program MATCHES "^[A-Za-z0-9/._+-]+$")
  set(PELU_EXEC "${program}")
else()
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(PELU_EXEC "\"${quoted}\"")
endif()

# One file per prefix, so that installs into two prefixes at once do not
# write the same file.
string(MD5 prefix_key "${CMAKE_INSTALL_PREFIX}")
set(entry "${PELU_DESKTOP_WORK}/${prefix_key}/${PELU_APP_ID}.desktop")
configure_file("${PELU_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${applications}" TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  FILES "${entry}")
