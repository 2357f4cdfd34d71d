# What an installation holds, and the two Debian packages built from it.
#
# Component "engine" is the package vo-dovozo: the remote engine, the shared
# data it reads (share/vk) and its manual page; it needs no GTK. Component
# "window" is the package vk: the window program, its desktop entry, the
# theme icons, its manual page and the HTML manual; it depends on the
# engine's package.

include(GNUInstallDirs)

# The version comes from the newest entry of the Debian changelog, so that
# the packages and the changelog they carry never disagree.
file(STRINGS ${CMAKE_SOURCE_DIR}/dist/debian/changelog VKL_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT VKL_CHANGELOG_HEAD MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\)")
  message(FATAL_ERROR "dist/debian/changelog: the first line names no version")
endif()
set(VKL_VERSION ${CMAKE_MATCH_1})

set(VKL_ICON_SIZES 16 22 24 32 48 64 128 256)

# Manual pages and changelogs are installed compressed, as Debian keeps them.
set(VKL_PACKED_DIR ${CMAKE_BINARY_DIR}/packed)
set(VKL_PACKED_FILES)
foreach(source man/vk.1 man/vo-dovozo.1 debian/changelog)
  set(packed ${VKL_PACKED_DIR}/${source}.gz)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VKL_PACKED_DIR}/man ${VKL_PACKED_DIR}/debian
    COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/dist/${source} > ${packed}
    DEPENDS ${CMAKE_SOURCE_DIR}/dist/${source}
    VERBATIM)
  list(APPEND VKL_PACKED_FILES ${packed})
endforeach()
add_custom_target(vkl_packed_docs ALL DEPENDS ${VKL_PACKED_FILES})

# The build tree mirrors the installed share/ for the window's icons and
# the manual, so that build/vk finds them as an installed vk does.
set(VKL_BUILD_SHARE_COMMANDS)
foreach(size IN LISTS VKL_ICON_SIZES)
  list(APPEND VKL_BUILD_SHARE_COMMANDS
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/dist/icons/varkel-${size}.png
            ${CMAKE_BINARY_DIR}/share/icons/hicolor/${size}x${size}/apps/varkel.png)
endforeach()
add_custom_target(vkl_share_files ALL
  ${VKL_BUILD_SHARE_COMMANDS}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/dist/icons/varkel.svg
          ${CMAKE_BINARY_DIR}/share/icons/hicolor/scalable/apps/varkel.svg
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/dist/manual
          ${CMAKE_BINARY_DIR}/share/doc/varkel/manual
  VERBATIM)

# The engine: vo-dovozo.
install(TARGETS vo-dovozo DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT engine)
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vk COMPONENT engine)
install(FILES ${VKL_PACKED_DIR}/man/vo-dovozo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT engine)

# The window: vk.
install(TARGETS vk DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT window)
install(FILES ${VKL_PACKED_DIR}/man/vk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT window)
install(FILES dist/vk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
foreach(size IN LISTS VKL_ICON_SIZES)
  install(FILES dist/icons/varkel-${size}.png RENAME varkel.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT window)
endforeach()
install(FILES dist/icons/varkel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT window)
install(DIRECTORY dist/manual/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/varkel/manual COMPONENT window)

# Each package carries the copyright file and the changelog in its own
# documentation directory.
foreach(pair engine:vo-dovozo window:vk)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES dist/debian/copyright ${VKL_PACKED_DIR}/debian/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# Debian packages: cpack -G DEB in the build directory (see README).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varkel)
set(CPACK_PACKAGE_VERSION ${VKL_VERSION})
set(CPACK_PACKAGE_VENDOR "VK/L developers")
set(CPACK_PACKAGE_CONTACT "VK/L developers <vkl@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL engine window)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE varkel)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/varkel")
# Depends from the shared libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_ENGINE_PACKAGE_NAME vo-dovozo)
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME vk)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION x11)
set(CPACK_COMPONENT_WINDOW_DEPENDS engine)
set(VKL_DESCRIPTION_COMMON "VK/L is an orthodox two-panel file manager whose whole interface is a
character-cell text screen driven from the keyboard: copy, move, delete,
compare and synchronize directories, find files, browse archives, and view
and edit files with syntax highlighting.")
set(CPACK_DEBIAN_ENGINE_DESCRIPTION "two-panel text-mode file manager, engine for remote displays
${VKL_DESCRIPTION_COMMON}

This package holds vo-dovozo, the file manager's engine without a window,
which a VK/L window on another host drives over ssh (vk -h host), and the
shared data (help text, default user menu, syntax definitions). It needs no
graphical libraries, so it suits servers that are only used remotely.")
set(CPACK_DEBIAN_WINDOW_DESCRIPTION "two-panel text-mode file manager in a window of its own
${VKL_DESCRIPTION_COMMON}

This package holds vk, which draws that screen in a GTK window, with its
desktop entry, icons and HTML manual.")
include(CPack)
