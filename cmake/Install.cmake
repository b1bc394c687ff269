# What `cmake --install` puts where: the kvmath tool with its manual page,
# completion and the examples (component Tool), the application with its
# desktop files (component Runtime), and the engine and editor libraries with their headers,
# a CMake package and a pkg-config file (component Development). The
# application's model library (kvModel) is no public API and is not installed.
include(GNUInstallDirs)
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
          COMPONENT Tool PATTERN CMakeLists.txt EXCLUDE)
endif()

# Headers by folder, so that new and renamed ones follow; the editor's go with its library.
set(KV_INSTALL_EDITOR FALSE)
set(kv_libraries kvMath)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/kvMath/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kvMath
        COMPONENT Development FILES_MATCHING PATTERN "*.h" PATTERN editor EXCLUDE)
if(TARGET kvEditor)
  set(KV_INSTALL_EDITOR TRUE)
  list(APPEND kv_libraries kvEditor)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/kvMath/editor/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kvMath/editor
          COMPONENT Development FILES_MATCHING PATTERN "*.h")
endif()
install(TARGETS ${kv_libraries} EXPORT kvMathTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# find_package(kvMath): kvMath::kvMath, and kvMath::kvEditor when the editor is installed.
set(kv_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kvMath)
install(EXPORT kvMathTargets NAMESPACE kvMath:: DESTINATION ${kv_cmake_dir} COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/kvMathConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/kvMathConfig.cmake INSTALL_DESTINATION ${kv_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kvMathConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kvMathConfig.cmake ${PROJECT_BINARY_DIR}/kvMathConfigVersion.cmake
        DESTINATION ${kv_cmake_dir} COMPONENT Development)

# pkg-config for the engine; its prefix is found from the file's own place, so
# `cmake --install --prefix` anywhere gives a working file.
file(RELATIVE_PATH KV_PC_PREFIX_FROM_PCFILEDIR /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" KV_PC_PREFIX_FROM_PCFILEDIR ${KV_PC_PREFIX_FROM_PCFILEDIR})
# The static engine brings AsmJit's static library where it generates code.
set(KV_PC_ASMJIT_LIBS "")
if(KV_WITH_ASMJIT)
  set(KV_PC_ASMJIT_LIBS " -lasmjit -lpthread -lrt")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/kvMath.pc.in ${PROJECT_BINARY_DIR}/kvMath.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kvMath.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
