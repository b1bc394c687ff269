# What `cmake --install` puts where: the kvmath tool with its manual page,
# completion and the example models (component Tool), the application with its
# desktop files (component Runtime), and the engine and editor libraries (below).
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
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kvmath/examples
          COMPONENT Tool PATTERN CMakeLists.txt EXCLUDE PATTERN *.cpp EXCLUDE)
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

# pkg-config for the engine; its prefix is found from the file's own place, so
# `cmake --install --prefix` anywhere gives a working file. It carries the C++
# standard the headers need.
file(RELATIVE_PATH KV_PC_PREFIX_FROM_PCFILEDIR /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" KV_PC_PREFIX_FROM_PCFILEDIR ${KV_PC_PREFIX_FROM_PCFILEDIR})
# The static engine brings AsmJit's static library where it generates code.
set(KV_PC_ASMJIT_LIBS "")
if(KV_WITH_ASMJIT)
  set(KV_PC_ASMJIT_LIBS " -lasmjit -lpthread -lrt")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/kvmath.pc.in ${PROJECT_BINARY_DIR}/kvmath.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kvmath.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT EngineDevelopment)
