# Installation: `cmake --install` (make install), its undoing (make uninstall) and the Debian
# package (make deb). The layout under the prefix:
#   bin/            wrenfd82, dat2wfl, wflcards and the launcher wrenfold
#   lib/wrenfold/   the transfer programs QMXFER, DSZ and TCQB, which the terminal finds there
#   share/wrenfold/ the factory WREN.PRM and WRENAREA.TXT, copied by wrenfold on first use
#   share/man/      the manual pages
include(GNUInstallDirs)

# The factory files, in the build tree as they are installed: WREN.PRM written by the
# program's own writer, the area codes as shipped in data/.
add_executable(wren_factory_settings app/factory_settings.cc)
target_link_libraries(wren_factory_settings PRIVATE wren_core)
set(factory_dir ${CMAKE_BINARY_DIR}/share/wrenfold)
add_custom_command(
  OUTPUT ${factory_dir}/WREN.PRM ${factory_dir}/WRENAREA.TXT
  COMMAND ${CMAKE_COMMAND} -E make_directory ${factory_dir}
  COMMAND wren_factory_settings ${factory_dir}/WREN.PRM
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/WRENAREA.TXT ${factory_dir}/WRENAREA.TXT
  DEPENDS wren_factory_settings ${CMAKE_SOURCE_DIR}/data/WRENAREA.TXT
  COMMENT "Factory WREN.PRM and WRENAREA.TXT")

# The manual pages carry the version; installed compressed, as man reads them and as Debian
# wants them.
set(manual_pages wrenfd82.1 wrenfold.1 dat2wfl.1 wflcards.1 wrenfold-files.5)
set(manual_outputs)
foreach(page ${manual_pages})
  configure_file(${CMAKE_SOURCE_DIR}/man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/man/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}
    VERBATIM)
  list(APPEND manual_outputs ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()

# The package's change log, compressed as Debian keeps it.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)

add_custom_target(wren_installed_files ALL
  DEPENDS ${factory_dir}/WREN.PRM ${factory_dir}/WRENAREA.TXT ${manual_outputs}
          ${CMAKE_BINARY_DIR}/doc/changelog.gz)

install(TARGETS wrenfd82 dat2wfl wflcards wrenfold RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(program QMXFER DSZ TCQB)
  string(TOLOWER ${program} stem)
    # lib/ itself, never a multiarch directory: the terminal finds them from bin/.
  install(TARGETS wren_xfer_${stem} RUNTIME DESTINATION lib/wrenfold)
endforeach()
install(FILES ${factory_dir}/WREN.PRM ${factory_dir}/WRENAREA.TXT
        DESTINATION ${CMAKE_INSTALL_DATADIR}/wrenfold)
foreach(page ${manual_pages})
  string(REGEX MATCH "[0-9]$" section ${page})
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# make uninstall: removes what the last install put there, as its manifest lists it (with
# the DESTDIR it was given).
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the installed files")

# make deb: cpack -G DEB. The shared libraries' packages (ICU, cairo for the labels' PDF
# sheets, libssh for the secure-shell calls, the C++ runtime) are found by dpkg-shlibdeps;
# lrzsz is run, not linked, and so is named here. CPack puts the one space of a continuation line before each line of the
# description itself, and a line of " ." between paragraphs.
set(CPACK_PACKAGE_NAME wrenfold)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Wrenfold developers <wrenfold@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode card file with dialler and modem terminal")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Wrenfold is an address book for the terminal: a stack of index cards\nbrowsed with the arrow keys, with a calendar, a notepad, an area-code\nlookup, a program menu, mailing labels and a built-in modem terminal.\n\nIt keeps the screens, keys and fixed-length card files of a DOS\noriginal. dat2wfl converts card files of the older layout, and wflcards\nmoves contacts in and out as vCard and CSV.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "lrzsz")
# The labels' font, which fontconfig stands in for when it is missing, and lp for printing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://wrenfold.example.org/")
include(CPack)
