# Run by cpack after it made the packages, each unpacked, mended and packed again:
# - CPack writes postinst and postrm scripts that call ldconfig into every
#   package with a shared library, where Debian asks for dpkg's ldconfig
#   trigger (the triggers file) and no script: the library packages lose them.
# - The control file gets its Multi-Arch field (CPACK_KV_MULTIARCH, a list of
#   PACKAGE=VALUE), which CPack does not write.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  if(package MATCHES "/libkvmath[a-z-]*0_[^/]*\\.deb$")
    file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
  endif()
  file(STRINGS ${tree}/DEBIAN/control name REGEX "^Package: ")
  string(REGEX REPLACE "^Package: " "" name "${name}")
  foreach(entry IN LISTS CPACK_KV_MULTIARCH)
    if(entry MATCHES "^${name}=(.*)$")
      file(READ ${tree}/DEBIAN/control control)
      string(REGEX REPLACE "(Architecture: [^\n]*\n)" "\\1Multi-Arch: ${CMAKE_MATCH_1}\n" control "${control}")
      file(WRITE ${tree}/DEBIAN/control "${control}")
    endif()
  endforeach()
  execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${package} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
