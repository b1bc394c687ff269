# What `cmake --install` puts where: the kvmath tool with its manual page and
# completion (component Tool), the application with its desktop files
# (component Runtime), the engine and editor libraries and the API reference
# (below); the example models and programs are installed by examples/.
# The application's model library (kvModel) is no public API and is not installed.
include(CMakePackageConfigHelpers)

if(TARGET kvMathEvaluatorDemo)
  install(TARGETS kvMathEvaluatorDemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  install(FILES ${PROJECT_BINARY_DIR}/app/gui/kvMathEvaluatorDemo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT Runtime)
endif()
if(TARGET kvmath)
  install(TARGETS kvmath RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tool)
  install(FILES ${PROJECT_BINARY_DIR}/tools/kvmath.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Tool)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/kvmath/kvmath.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME kvmath COMPONENT Tool)
endif()

# The engine: the shared library (component Engine: libkvmath0) and, for
# development (component EngineDevelopment: libkvmath-dev), its public headers,
# the static archive, the CMake package and kvmath.pc. No Qt anywhere in them.
set(kv_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kvMath)
install(TARGETS kvMathShared EXPORT kvMathEngineTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Engine NAMELINK_COMPONENT EngineDevelopment)
install(TARGETS kvMath EXPORT kvMathEngineTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT EngineDevelopment
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT EngineDevelopment
        FILE_SET generated DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT EngineDevelopment)
install(EXPORT kvMathEngineTargets NAMESPACE kvMath:: DESTINATION ${kv_cmake_dir} COMPONENT EngineDevelopment)

# The editor widget the same way (Editor: libkvmath-editor0; EditorDevelopment:
# libkvmath-editor-dev), over the engine's libraries and Qt Widgets.
set(KV_INSTALL_EDITOR FALSE)
if(TARGET kvEditor)
  set(KV_INSTALL_EDITOR TRUE)
  install(TARGETS kvEditorShared EXPORT kvMathEditorTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Editor NAMELINK_COMPONENT EditorDevelopment)
  install(TARGETS kvEditor EXPORT kvMathEditorTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT EditorDevelopment
          FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT EditorDevelopment)
  install(EXPORT kvMathEditorTargets NAMESPACE kvMath:: DESTINATION ${kv_cmake_dir} COMPONENT EditorDevelopment)
endif()

# find_package(kvMath [COMPONENTS Engine Editor]): kvMath::Engine (shared),
# kvMath::EngineStatic, and with the editor kvMath::Editor, kvMath::EditorStatic.
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/kvMathConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/kvMathConfig.cmake INSTALL_DESTINATION ${kv_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kvMathConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kvMathConfig.cmake ${PROJECT_BINARY_DIR}/kvMathConfigVersion.cmake
        DESTINATION ${kv_cmake_dir} COMPONENT EngineDevelopment)

# pkg-config for the engine; it carries the C++ standard the headers need.
# Its prefix is the one it is installed under, `cmake --install --prefix`
# included, written as it is when the file is installed: plain paths, which
# pkg-config leaves out where they are the system's own.
set(KV_PC_PREFIX @KV_PC_PREFIX@) # kept for the install step
configure_file(${CMAKE_CURRENT_LIST_DIR}/kvmath.pc.in ${PROJECT_BINARY_DIR}/kvmath.pc.in @ONLY)
install(CODE "set(KV_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
              configure_file(\"${PROJECT_BINARY_DIR}/kvmath.pc.in\" \"${PROJECT_BINARY_DIR}/pkgconfig/kvmath.pc\" @ONLY)"
        COMPONENT EngineDevelopment)
install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/kvmath.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT EngineDevelopment)

# The API reference (KV_API_DOCS), in the folder of its package, libkvmath-doc.
set(KV_INSTALL_API_DOCS FALSE)
if(KV_API_DOCS)
  set(KV_INSTALL_API_DOCS TRUE)
  install(DIRECTORY ${KV_API_DOCS_DIR}/html DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libkvmath-doc
          COMPONENT ApiReference)
endif()
