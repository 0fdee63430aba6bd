# Installing and the portable archive.
#
# `cmake --install` puts the programs and their Data/ folder together in <prefix>/lib/furrowquill/,
# as the programs find their data beside themselves; <prefix>/bin gets links to them. The
# component "runtime" holds that and the README; "desktop" adds the launcher, the icon in the
# hicolor sizes and the AppStream metainfo, all under one reverse-DNS id. The archive that CPack
# builds (`cpack -G TGZ` in the build folder) holds the runtime alone and runs wherever it is
# unpacked.

set(FURROWQUILL_ID org.furrowquill.Furrowquill)
set(programFolder lib/furrowquill)

install(TARGETS furrowquill furrowquill-cli RUNTIME DESTINATION ${programFolder} COMPONENT runtime)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Data DESTINATION ${programFolder} COMPONENT runtime)
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallLinks.cmake COMPONENT runtime)
# The README with the pictures it shows, so that it reads as in the checkout, and the licence.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/doc/furrowquill COMPONENT runtime)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/screenshots DESTINATION share/doc/furrowquill/docs COMPONENT runtime)

# The icon sizes are made from the one source picture at build time.
set(iconSource ${CMAKE_SOURCE_DIR}/gui/shell/resources/furrowquill.png)
set(iconFolder ${CMAKE_BINARY_DIR}/hicolor)
set(iconSizes 16 22 24 32 48 64 128 256)
set(iconFiles)
foreach(size ${iconSizes})
    list(APPEND iconFiles ${iconFolder}/${size}x${size}/apps/${FURROWQUILL_ID}.png)
endforeach()
add_executable(furrowquill-iconsizes ${CMAKE_SOURCE_DIR}/programs/iconsizes/iconsizes.cpp)
target_link_libraries(furrowquill-iconsizes PRIVATE Qt6::Gui)
add_custom_command(
    OUTPUT ${iconFiles}
    COMMAND furrowquill-iconsizes ${iconSource} ${FURROWQUILL_ID} ${iconFolder}
    DEPENDS furrowquill-iconsizes ${iconSource}
    COMMENT "Making the icon in the hicolor sizes")
add_custom_target(hicolor_icons ALL DEPENDS ${iconFiles})

install(DIRECTORY ${iconFolder}/ DESTINATION share/icons/hicolor COMPONENT desktop)
# The metainfo's release is the project's version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/${FURROWQUILL_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${FURROWQUILL_ID}.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${FURROWQUILL_ID}.metainfo.xml DESTINATION share/metainfo COMPONENT desktop)
install(CODE "set(FURROWQUILL_DESKTOP_TEMPLATE \"${CMAKE_CURRENT_LIST_DIR}/${FURROWQUILL_ID}.desktop.in\")
set(FURROWQUILL_DESKTOP_FILE \"${FURROWQUILL_ID}.desktop\")" COMPONENT desktop)
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallLauncher.cmake COMPONENT desktop)

# The portable archive: Furrowquill-<version>-Linux.tar.gz with bin/, lib/furrowquill/ and
# share/doc/furrowquill/ under one top folder, the licence (GPL-3.0-or-later) among the documents.
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME Furrowquill)
set(CPACK_PACKAGE_VENDOR "Furrowquill-Entwickler")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Writes and changes the mod descriptor modDesc.xml of LS15 mods")
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};runtime;/")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME "Furrowquill-${PROJECT_VERSION}-Linux")
set(CPACK_STRIP_FILES OFF)
include(CPack)
