# What `cmake --install` puts under its prefix besides the program (cmd/tvk): the man page,
# and the README and the license as the documentation. Nothing is read from beside the binary
# at run time, so any prefix works.

# The man page carries the project's version in its footer.
set(TVK_MAN_PAGE ${CMAKE_BINARY_DIR}/doc/tvk.1)
configure_file(doc/tvk.1.in ${TVK_MAN_PAGE} @ONLY)
install(FILES ${TVK_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
