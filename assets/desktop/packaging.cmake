# Installation of the program with its desktop integration. The Debian package is made from this
# installation by debian/rules.
#
# The program loads its modules from the directory of its own executable, so they all live in
# one private directory and the command on PATH is a relative symlink to the program.

include(GNUInstallDirs)

set(VEQ_PRIVATE_DIR ${CMAKE_INSTALL_LIBDIR}/veq-meet)
set(VEQ_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(_desktop_src ${CMAKE_CURRENT_LIST_DIR})

# -- program, modules, command -----------------------------------------------------------------

# The application module and the web-process bridge are modules the program loads from beside
# itself; the bridge in a folder of its own, all of which the engine loads.
install(TARGETS veq-meet RUNTIME DESTINATION ${VEQ_PRIVATE_DIR})
install(TARGETS veq-meet-app LIBRARY DESTINATION ${VEQ_PRIVATE_DIR})
install(TARGETS veq-meet-bridge LIBRARY DESTINATION ${VEQ_PRIVATE_DIR}/${VEQ_WEB_EXTENSIONS_DIR})

# The link's target is worked out from the full paths, so it holds for any prefix and for
# absolute bin or lib directories too. CMake installs a symlink as a symlink.
file(RELATIVE_PATH _command_target ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/veq-meet/veq-meet)
set(_command_link ${PROJECT_BINARY_DIR}/packaging/bin/veq-meet)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging/bin)
file(CREATE_LINK ${_command_target} ${_command_link} SYMBOLIC)
install(FILES ${_command_link} DESTINATION ${CMAKE_INSTALL_BINDIR})

# -- desktop entry, D-Bus activation, metadata -------------------------------------------------

# Each file is written from its template (application.*.in) with the application's identifier and
# link scheme, under the name the desktop looks it up by: the identifier.
set(_metainfo ${PROJECT_BINARY_DIR}/share/metainfo/${VEQ_APP_ID}.metainfo.xml)
configure_file(${_desktop_src}/application.metainfo.xml.in ${_metainfo} @ONLY)
install(FILES ${_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The macOS bundle's Info.plist, from the same names; written for a bundle to take, installed by
# nothing here.
configure_file(${_desktop_src}/Info.plist.in ${PROJECT_BINARY_DIR}/macos/Info.plist @ONLY)

# The entry that claims the scheme's links; it starts nothing by path but asks the session bus
# (gapplication, of libglib2.0-bin), so one file serves the build tree and every prefix.
set(_entry ${PROJECT_BINARY_DIR}/share/applications/${VEQ_APP_ID}.desktop)
configure_file(${_desktop_src}/application.desktop.in ${_entry} @ONLY)
install(FILES ${_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# For the program in the build tree: the D-Bus service that starts the program for the entry.
# The end-to-end tests install both into their private desktop.
set(VEQ_COMMAND_PATH ${PROJECT_BINARY_DIR}/veq-meet)
configure_file(${_desktop_src}/application.service.in
  ${PROJECT_BINARY_DIR}/share/dbus-1/services/${VEQ_APP_ID}.service @ONLY)

# The service file names the command by its absolute path (the prefix's bin folder need not be
# on the bus's PATH). The prefix is only final at install time (`cmake --install --prefix`, /usr
# for the package), so the file is written then, from the same template the build tree uses.
install(CODE "
  if(IS_ABSOLUTE \"${CMAKE_INSTALL_BINDIR}\")
    set(VEQ_COMMAND_PATH \"${CMAKE_INSTALL_BINDIR}/veq-meet\")
  else()
    set(VEQ_COMMAND_PATH \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/veq-meet\")
  endif()
  set(VEQ_APP_ID \"${VEQ_APP_ID}\")
  # One staging folder per destination, so that installs running side by side do not collide.
  string(MD5 _destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(_staged \"${PROJECT_BINARY_DIR}/packaging/install/\${_destination}\")
  configure_file(\"${_desktop_src}/application.service.in\"
                 \"\${_staged}/${VEQ_APP_ID}.service\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\"
       TYPE FILE FILES \"\${_staged}/${VEQ_APP_ID}.service\")
")

# -- manual pages ------------------------------------------------------------------------------

# English where no other language is asked for, Uzbek for Uzbek locales.
install(FILES ${_desktop_src}/man/veq-meet.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_desktop_src}/man/uz/veq-meet.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/uz/man1)

# -- icons ---------------------------------------------------------------------------------------

# Made from the one large icon at build time, into the build tree's share folder, where the
# build-tree desktop integration finds them as well.
find_program(VEQ_CONVERT convert REQUIRED)
set(_icon_outputs)
foreach(size IN LISTS VEQ_ICON_SIZES)
  set(_dir ${PROJECT_BINARY_DIR}/share/icons/hicolor/${size}x${size}/apps)
  set(_icon ${_dir}/${VEQ_APP_ID}.png)
  add_custom_command(
    OUTPUT ${_icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND ${VEQ_CONVERT} ${_desktop_src}/icon.png -resize ${size}x${size} -strip
            -define png:exclude-chunks=date,time PNG32:${_icon}
    DEPENDS ${_desktop_src}/icon.png
    COMMENT "Scaling the application icon to ${size}x${size}"
    VERBATIM)
  list(APPEND _icon_outputs ${_icon})
  install(FILES ${_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(veq-meet-icons ALL DEPENDS ${_icon_outputs})

# Installed straight onto a running system (no DESTDIR), the menu and link handling should work
# at once; packages leave this to dpkg's triggers instead.
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    find_program(_update_desktop_database update-desktop-database)
    if(_update_desktop_database)
      execute_process(COMMAND \"\${_update_desktop_database}\" -q
                      \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
    endif()
    find_program(_update_icon_cache gtk-update-icon-cache)
    if(_update_icon_cache)
      execute_process(COMMAND \"\${_update_icon_cache}\" -q -t -f
                      \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/icons/hicolor\")
    endif()
  endif()
")

if(EXISTS ${PROJECT_SOURCE_DIR}/tests/packaging/CMakeLists.txt)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/packaging ${PROJECT_BINARY_DIR}/tests/packaging)
endif()
