# Run by `cmake --install` (and by CPack): links <prefix>/bin/furrowquill and furrowquill-cli to the
# programs in <prefix>/lib/furrowquill/, where they find their Data/ folder. The links are
# relative, so an installed tree or an unpacked archive works wherever it lies.
set(bin "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
file(MAKE_DIRECTORY "${bin}")
foreach(program furrowquill furrowquill-cli)
    file(REMOVE "${bin}/${program}")
    file(CREATE_LINK "../lib/furrowquill/${program}" "${bin}/${program}" SYMBOLIC)
    message(STATUS "Linking: ${bin}/${program}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/bin/${program}")
endforeach()
