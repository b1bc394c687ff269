# Run by cpack once every package's files are staged, before it packs them:
# - Binaries are stripped as Debian's dh_strip strips them: the compiler's
#   .comment and the .note sections go, shared libraries keep only the symbols
#   they export, static archives lose their debugging information.
# - Each library package with a symbols template (cmake/debian/PACKAGE.symbols)
#   gets its symbols control file, written by dpkg-gensymbols from the staged
#   library; a symbol the template does not cover fails the packaging.
# - A package's lintian overrides (cmake/debian/PACKAGE.lintian-overrides)
#   and documentation registration (PACKAGE.doc-base) go where lintian and
#   doc-base read them; they belong to the packages only, not to an install.
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(staged ${CPACK_TEMPORARY_DIRECTORY}/${component})
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${staged}/*)
  foreach(file IN LISTS files)
    if(IS_SYMLINK ${file})
      continue()
    endif()
    file(READ ${file} magic LIMIT 8 HEX)
    if(magic MATCHES "^7f454c46" AND file MATCHES "/lib[^/]*\\.so(\\.[0-9]+)*$")
      set(options --remove-section=.comment --remove-section=.note --strip-unneeded)
    elseif(magic MATCHES "^7f454c46")
      set(options --remove-section=.comment --remove-section=.note)
    elseif(magic STREQUAL "213c617263683e0a") # !<arch>
      set(options --strip-debug --remove-section=.comment --remove-section=.note --enable-deterministic-archives)
    else()
      continue()
    endif()
    execute_process(COMMAND ${CPACK_KV_STRIP} ${options} ${file} COMMAND_ERROR_IS_FATAL ANY)
  endforeach()

  foreach(kind lintian-overrides:lintian/overrides doc-base:doc-base)
    string(REPLACE ":" ";" kind ${kind})
    list(GET kind 0 suffix)
    list(GET kind 1 folder)
    if(EXISTS ${CPACK_KV_DEBIAN_FILES}/${package}.${suffix})
      set(destination ${staged}${CPACK_PACKAGING_INSTALL_PREFIX}/share/${folder})
      file(MAKE_DIRECTORY ${destination})
      file(COPY_FILE ${CPACK_KV_DEBIAN_FILES}/${package}.${suffix} ${destination}/${package})
    endif()
  endforeach()

  set(template ${CPACK_KV_DEBIAN_FILES}/${package}.symbols)
  if(EXISTS ${template})
    file(GLOB library LIST_DIRECTORIES false ${staged}${CPACK_KV_LIBDIR}/lib*.so.*.*)
    file(MAKE_DIRECTORY ${CPACK_KV_SYMBOLS_DIR}/${package})
    execute_process(COMMAND dpkg-gensymbols -p${package} -v${CPACK_PACKAGE_VERSION} -P${staged} -e${library}
                            -I${template} -O${CPACK_KV_SYMBOLS_DIR}/${package}/symbols -c4
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
