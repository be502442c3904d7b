# Runs at install time (from install(CODE)), so the files carry the prefix that is actually
# installed to, also with `cmake --install --prefix`. Expects VELINTO_DIST_SOURCE,
# VELINTO_DIST_STAGE, VELINTO_INSTALL_BINDIR, VELINTO_INSTALL_DATADIR and
# VELINTO_INSTALL_LIBDIR_SYSTEMD (the folder above user/ and system/); each folder relative or
# absolute, as GNUInstallDirs gives them.

function(velinto_absolute out dir)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()

# The program path as the Exec key of a desktop entry needs it: quoted when it holds a
# reserved character, then escaped once more as a string value.
function(velinto_desktop_exec out path)
    set(arg "${path}")
    if(arg MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
        string(REPLACE "\\" "\\\\" arg "${arg}")
        string(REPLACE "\"" "\\\"" arg "${arg}")
        string(REPLACE "`" "\\`" arg "${arg}")
        string(REPLACE "$" "\\$" arg "${arg}")
        set(arg "\"${arg}\"")
        string(REPLACE "\\" "\\\\" arg "${arg}")
    endif()
    string(REPLACE "%" "%%" arg "${arg}")
    set(${out} "${arg}" PARENT_SCOPE)
endfunction()

velinto_absolute(VELINTO_BINDIR "${VELINTO_INSTALL_BINDIR}")
velinto_absolute(VELINTO_DATADIR "${VELINTO_INSTALL_DATADIR}")
velinto_absolute(VELINTO_SYSTEMD_USERDIR "${VELINTO_INSTALL_LIBDIR_SYSTEMD}/user")
velinto_absolute(VELINTO_SYSTEMD_SYSTEMDIR "${VELINTO_INSTALL_LIBDIR_SYSTEMD}/system")
velinto_desktop_exec(VELINTO_DESKTOP_EXEC "${VELINTO_BINDIR}/velinto-server")

string(MD5 stage_key "${CMAKE_INSTALL_PREFIX}")
set(stage "${VELINTO_DIST_STAGE}/${stage_key}")
configure_file("${VELINTO_DIST_SOURCE}/velinto-server.desktop.in"
               "${stage}/velinto-server.desktop" @ONLY)
# Each unit twice: the plain one, and the template whose instance names the port.
foreach(unit "velinto-server" "velinto-server@")
    if(unit STREQUAL "velinto-server@")
        set(VELINTO_UNIT_DESCRIPTION " on port %i")
        set(VELINTO_UNIT_ARGUMENTS " --port %i")
        set(VELINTO_UNIT_STATE "velinto-server/%i")
        set(VELINTO_UNIT_STATE_PATH "/var/lib/velinto-server/<port>")
    else()
        set(VELINTO_UNIT_DESCRIPTION "")
        set(VELINTO_UNIT_ARGUMENTS "")
        set(VELINTO_UNIT_STATE "velinto-server")
        set(VELINTO_UNIT_STATE_PATH "/var/lib/velinto-server")
    endif()
    configure_file("${VELINTO_DIST_SOURCE}/velinto-server.service.in"
                   "${stage}/user/${unit}.service" @ONLY)
    configure_file("${VELINTO_DIST_SOURCE}/velinto-server-system.service.in"
                   "${stage}/system/${unit}.service" @ONLY)
    file(INSTALL DESTINATION "${VELINTO_SYSTEMD_USERDIR}" TYPE FILE
         FILES "${stage}/user/${unit}.service")
    file(INSTALL DESTINATION "${VELINTO_SYSTEMD_SYSTEMDIR}" TYPE FILE
         FILES "${stage}/system/${unit}.service")
endforeach()

file(INSTALL DESTINATION "${VELINTO_DATADIR}/applications" TYPE FILE
     FILES "${stage}/velinto-server.desktop")
