# Run by cpack on its staging folder before it packs (CPACK_PRE_BUILD_SCRIPTS): the files that
# Debian's policy asks of a package, from what `cmake --install` lays out. The man page and
# the README are compressed, the license becomes the copyright file, and a changelog names
# the version.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/${CPACK_TVK_DOC_DIR}")

# gzip -9n: the file's name and time are left out, so that the same input packs the same.
function(compress file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endfunction()

compress("${root}/${CPACK_TVK_MAN_DIR}/man1/tvk.1")
compress("${doc}/README.md")

# The copyright file in Debian's machine-readable form, with the license's text as its own.
file(READ "${CPACK_TVK_LICENSE_FILE}" license)
string(REGEX REPLACE "\n+$" "" license "${license}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${license}")
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n" "\n " license "${license}")
file(WRITE "${doc}/copyright"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${CPACK_PACKAGE_NAME}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${holder}\n"
     "Comment: tvk is under the MIT license, which Debian calls Expat.\n"
     "License: Expat\n"
     " ${license}\n")
file(REMOVE "${doc}/LICENSE")

# A package whose version has no Debian revision is a native one: its changelog is
# changelog.gz. Its date honours SOURCE_DATE_EPOCH, as string(TIMESTAMP) does.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${doc}/changelog"
     "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n"
     "\n"
     "  * Release ${CPACK_PACKAGE_VERSION}.\n"
     "\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${date}\n")
compress("${doc}/changelog")

file(CHMOD "${doc}/copyright" "${doc}/changelog.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
     WORLD_READ)
