# The Debian package (make package): the installed programs, stripped, their
# gzipped manual pages, and the package's copyright and changelog in
# share/doc/<package>/.
set(package_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${package_doc_dir})
# A package without a Debian revision is native: its changelog is changelog.gz.
set(package_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${package_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9 -n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${package_changelog}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
  VERBATIM)
add_custom_target(package-changelog ALL DEPENDS ${package_changelog})
install(FILES ${package_changelog} DESTINATION ${package_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Adventure data tools developers <adventure-data-tools@users.noreply.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert, compress and extract the data files of old adventure games")
set(CPACK_PACKAGE_DESCRIPTION "Twelve small command-line tools for the data files of old adventure games:
sound re-encoders that rebuild a game's sound containers with every sound
encoded to MP3, Ogg Vorbis or FLAC by lame, oggenc or flac; an animation
compressor; and extractors that list, unpack or cut out a game's archives,
disc and ROM images, Macintosh data files and crunched files.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps (of dpkg-dev) finds the libraries the programs link, zlib
# among them. Without it the package names them unversioned.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, zlib1g")
  message(STATUS "dpkg-shlibdeps not found (package dpkg-dev): the Debian package depends on "
                 "${CPACK_DEBIAN_PACKAGE_DEPENDS} without versions")
endif()
# Each encoder serves its own mode; none needs the others.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "lame, vorbis-tools, flac")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
