# `cpack -G DEB` in a build folder makes tvk_<version>_<arch>.deb from the install rules: the
# program stripped, with the files Debian asks for laid out by debian_layout.cmake.
set(TVK_PACKAGE_MAINTAINER "The tvk developers <tvk@example.org>"
    CACHE STRING "The Debian package's maintainer, as \"name <address>\"")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tvk)
set(CPACK_PACKAGE_VENDOR "The tvk developers")
set(CPACK_PACKAGE_CONTACT ${TVK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-pane terminal program for todo.txt task lists")
# Debian's description: the summary line above, then this paragraph in lines of under 80.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "tvk shows a todo.txt task list in a full-screen terminal, below the day\n"
       "list: the tasks chosen for today, kept in exec/YYYYMMDD.txt beside it.\n"
       "Every single-key command (add, edit, copy to today, delete, reorder,\n"
       "prioritise, complete) is saved to the files at once and carried to the\n"
       "task's twin in the other list.")
set(CPACK_STRIP_FILES ON)
# Directories that the staging install creates get these modes whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: from the binary's shared libraries, through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_layout.cmake)
set(CPACK_TVK_LICENSE_FILE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_TVK_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_TVK_MAN_DIR ${CMAKE_INSTALL_MANDIR})

# A source package holds the sources, never a build folder or the repository.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build[^/]*/" "/\\\\.cache/")

include(CPack)
