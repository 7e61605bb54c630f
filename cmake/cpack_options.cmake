# Read by CPack for each generator: the archives (.tar.gz, .zip) unpack into
# a folder of their own; the .deb's paths start at the root, as Debian's do.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
