# Debian packages, built by CPack from the install rules:
#   lumora         the client, lumora-cli and lumora-monitor; read-only data in
#                  /usr/share/lumora, the web page module in
#                  /usr/lib/lumora/modules,
#                  desktop entry, icons and AppStream metadata
#   lumora-server  the reference central server with its systemd unit; its
#                  database lives in /var/lib/lumora-server
# Build them with "cmake --build build --target package" (or "cpack" in the
# build folder); the layout is described in docs/packaging.md.
#
# The programs' install(TARGETS) rules sit beside their targets (src/app,
# server/); this file installs everything else and configures CPack.

set(LUMORA_PACKAGE_ID com.lumoratrade.Lumora)
set(LUMORA_HOMEPAGE http://www.lumoratrade.com)
set(LUMORA_PACKAGE_MAINTAINER
    "LumoraTrade maintainers <maintainers@users.noreply.c-seed-4e50e3ac.example>"
    CACHE STRING "Maintainer field of the Debian packages")
# The release of PROJECT_VERSION: the date goes into the AppStream release
# and the Debian changelog, so a package built later says the same.
set(LUMORA_RELEASE_DATE 2026-12-15)
set(LUMORA_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 12:00:00 +0000")
set(LUMORA_COPYRIGHT_YEARS 2026)
set(LUMORA_PACKAGE_RELEASE 1)
set(LUMORA_PACKAGE_VERSION ${PROJECT_VERSION}-${LUMORA_PACKAGE_RELEASE})

set(LUMORA_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(LUMORA_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
# Directories made by install rules get these rights whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# --- files made at configure time --------------------------------------------
configure_file(${LUMORA_PACKAGING_DIR}/${LUMORA_PACKAGE_ID}.metainfo.xml.in
               ${LUMORA_PACKAGING_OUT}/${LUMORA_PACKAGE_ID}.metainfo.xml @ONLY)
configure_file(${LUMORA_PACKAGING_DIR}/copyright.in ${LUMORA_PACKAGING_OUT}/copyright @ONLY)
configure_file(${LUMORA_PACKAGING_DIR}/changelog.Debian.in
               ${LUMORA_PACKAGING_OUT}/changelog.Debian @ONLY)
# Debian wants the changelog gzipped at the highest level and without a time
# stamp, so two builds of one version give the same bytes.
find_program(LUMORA_GZIP gzip REQUIRED)
execute_process(COMMAND ${LUMORA_GZIP} -9nc ${LUMORA_PACKAGING_OUT}/changelog.Debian
                OUTPUT_FILE ${LUMORA_PACKAGING_OUT}/changelog.Debian.gz
                COMMAND_ERROR_IS_FATAL ANY)

# --- lumora: the client ----------------------------------------------------------
# The read-only program data, from the sources (the build's copy beside the
# executables also collects what tests and demo runs write there).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/images ${CMAKE_SOURCE_DIR}/data/Sound
        DESTINATION share/lumora COMPONENT client
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${CMAKE_BINARY_DIR}/bin/Data/Data.mdb ${CMAKE_BINARY_DIR}/bin/Data/Dict.mdb
        DESTINATION share/lumora/Data COMPONENT client)
if(TARGET lumora-cli)
  install(TARGETS lumora-cli RUNTIME DESTINATION bin COMPONENT client)
endif()
# The Win32 order-form helper runs under Wine, which needs no execute bit;
# the client looks for it among its program data.
if(TARGET lumora_terminal_helper)
  install(FILES ${CMAKE_BINARY_DIR}/bin/lumora-terminal-helper.exe
          DESTINATION share/lumora COMPONENT client)
endif()
install(FILES ${LUMORA_PACKAGING_DIR}/${LUMORA_PACKAGE_ID}.desktop
        DESTINATION share/applications COMPONENT client)
install(FILES ${LUMORA_PACKAGING_OUT}/${LUMORA_PACKAGE_ID}.metainfo.xml
        DESTINATION share/metainfo COMPONENT client)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${LUMORA_PACKAGING_DIR}/icons/${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME ${LUMORA_PACKAGE_ID}.png COMPONENT client)
endforeach()
install(FILES ${LUMORA_PACKAGING_DIR}/icons/${LUMORA_PACKAGE_ID}.svg
        DESTINATION share/icons/hicolor/scalable/apps COMPONENT client)
install(FILES ${LUMORA_PACKAGING_OUT}/copyright ${LUMORA_PACKAGING_OUT}/changelog.Debian.gz
        DESTINATION share/doc/lumora COMPONENT client)

# --- lumora-server: the reference central server ---------------------------------
install(FILES ${CMAKE_SOURCE_DIR}/server/demo-users.json
        DESTINATION share/lumora-server COMPONENT server)
install(FILES ${CMAKE_SOURCE_DIR}/data/sql/crm-schema.sql
              ${CMAKE_SOURCE_DIR}/data/sql/server-schema.sql
              ${CMAKE_SOURCE_DIR}/data/sql/server-crm-tables.sql
              ${CMAKE_SOURCE_DIR}/data/sql/crm-demo-customers.sql
        DESTINATION share/lumora-server/sql COMPONENT server)
install(PROGRAMS ${LUMORA_PACKAGING_DIR}/server/lumora-server-prepare
        DESTINATION lib/lumora-server COMPONENT server)
# Debian 12 keeps system units and configuration outside /usr.
install(FILES ${LUMORA_PACKAGING_DIR}/server/lumora-server.service
        DESTINATION /lib/systemd/system COMPONENT server)
install(FILES ${LUMORA_PACKAGING_DIR}/server/lumora-server.default
        DESTINATION /etc/default RENAME lumora-server COMPONENT server)
install(FILES ${LUMORA_PACKAGING_OUT}/copyright ${LUMORA_PACKAGING_OUT}/changelog.Debian.gz
              ${LUMORA_PACKAGING_DIR}/server/README.Debian
        DESTINATION share/doc/lumora-server COMPONENT server)

# --- CPack -------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumoratrade)
set(CPACK_PACKAGE_VENDOR LumoraTrade)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${LUMORA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL client server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${LUMORA_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LUMORA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${LUMORA_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME lumora)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the SQLite driver
# (history, goods dictionary), WAV playback and libcurl (opened at the first
# file transfer).
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, gstreamer1.0-plugins-good, gstreamer1.0-plugins-base, libcurl4")
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS
    "qt6-translations-l10n, fonts-wqy-zenhei | fonts-noto-cjk, gstreamer1.0-pulseaudio")
set(CPACK_DEBIAN_CLIENT_PACKAGE_SUGGESTS
    "libqt6sql6-psql, libqt6sql6-odbc, tdsodbc, wine, lumora-server")
set(CPACK_COMPONENT_CLIENT_DESCRIPTION
    "trading interaction platform client (朗川 启航版)
The desktop client of a futures and investment advisory service. Customers,
experts, department administrators and agents log in to the service's
central server, meet in expert-run interaction rooms, receive trading
instructions, chat one-to-one, send SMS, share files and keep a local
message history; a real-trade assistant sizes positions from instructions
and staff run a CRM.
.
This package also holds lumora-cli, which speaks the client's protocol from
the shell, and the console monitor lumora-monitor.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME lumora-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${LUMORA_PACKAGING_DIR}/server/conffiles ${LUMORA_PACKAGING_DIR}/server/postinst
    ${LUMORA_PACKAGING_DIR}/server/prerm ${LUMORA_PACKAGING_DIR}/server/postrm)
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "reference central server of the LumoraTrade client
Serves the LumoraTrade client's protocol over TCP with the demo accounts,
rooms and CRM data kept in SQLite, for demonstrations and tests. The
systemd unit lumora-server.service runs it under a dynamic user with its
database in /var/lib/lumora-server; it is installed but not started.")

include(CPack)
