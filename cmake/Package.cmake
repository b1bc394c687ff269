# `cpack` builds Debian packages: kvmath-cli (the command-line tool, its manual
# page, completion and the examples; no GUI library), kvmath (the desktop
# application, which brings kvmath-cli along), libkvmath0 and libkvmath-dev (the
# engine for C++ projects), libkvmath-editor0 and libkvmath-editor-dev (the
# editor widget). Packages are built from a tree configured with the prefix
# /usr (multiarch library folders) and dpkg-buildflags' flags (the package test does).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvmath)
set(CPACK_PACKAGE_VENDOR kvMath)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kvMath developers <${KV_CONTACT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Math models of equations over complex numbers, evaluated and plotted")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL Tool)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KV_WEB_ADDRESS})

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME kvmath-cli)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION math)
set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS ON)
set(CPACK_COMPONENT_TOOL_DESCRIPTION
    "Evaluate, check and plot models of equations over complex numbers.\n\
The kvmath command-line tool evaluates, checks and plots models into PNG, SVG,\n\
PDF or CSV files. It needs no display server.")

if(TARGET kvMathEvaluatorDemo)
  list(APPEND CPACK_COMPONENTS_ALL Runtime)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME kvmath)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
  set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
      "Write a model of equations over complex numbers and plot its curve.\n\
The desktop application edits them with syntax colouring and draws the curve.")
  # Loaded at run time, so the library scan cannot see it: Qt's window-system
  # plugins. The tool comes along, as it did before it had a package of its own.
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "qt6-qpa-plugins, kvmath-cli (= ${PROJECT_VERSION})")
endif()

# The engine: the shared library, and what C++ projects build with. No Qt.
list(APPEND CPACK_COMPONENTS_ALL Engine EngineDevelopment)
set(CPACK_DEBIAN_ENGINE_PACKAGE_NAME libkvmath0)
set(CPACK_DEBIAN_ENGINE_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_ENGINE_PACKAGE_SHLIBDEPS ON)
set(CPACK_COMPONENT_ENGINE_DESCRIPTION
    "kvMath expression engine over complex numbers (shared library).\n\
Builds models of equations over complex numbers in 80-bit extended precision\n\
and evaluates them; host programs bind their variables and functions.")
set(CPACK_DEBIAN_ENGINEDEVELOPMENT_PACKAGE_NAME libkvmath-dev)
set(CPACK_DEBIAN_ENGINEDEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_ENGINEDEVELOPMENT_DEPENDS Engine)
set(CPACK_COMPONENT_ENGINEDEVELOPMENT_DESCRIPTION
    "kvMath expression engine for C++ projects.\n\
Headers, the static library, a CMake package (find_package(kvMath COMPONENTS\n\
Engine)) and a pkg-config file (kvmath).")
if(KV_WITH_ASMJIT)
  set(CPACK_DEBIAN_ENGINEDEVELOPMENT_PACKAGE_DEPENDS libasmjit-dev) # the static engine links AsmJit's static library
endif()
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# Library packages refresh the library cache through dpkg's ldconfig trigger,
# not through scripts (CPack's are taken out once the packages are made).
set(CPACK_DEBIAN_ENGINE_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
set(CPACK_DEBIAN_EDITOR_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/DropLdconfigScripts.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The editor's library needs the engine's, which is in a package being made:
# dpkg-shlibdeps is shown where it is staged (cmake/PackageAtBuild.cmake, read when cpack runs).
set(KV_ENGINE_STAGED_LIBDIR Engine${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/PackageAtBuild.cmake.in ${PROJECT_BINARY_DIR}/PackageAtBuild.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/PackageAtBuild.cmake)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

if(KV_INSTALL_EDITOR)
  list(APPEND CPACK_COMPONENTS_ALL Editor EditorDevelopment)
  set(CPACK_DEBIAN_EDITOR_PACKAGE_NAME libkvmath-editor0)
  set(CPACK_DEBIAN_EDITOR_PACKAGE_SECTION libs)
  set(CPACK_COMPONENT_EDITOR_DEPENDS Engine)
  set(CPACK_DEBIAN_EDITOR_PACKAGE_SHLIBDEPS ON)
  set(CPACK_COMPONENT_EDITOR_DESCRIPTION
      "kvMath equation editor widget (shared library).\n\
A Qt Widgets control that edits a model's lines with syntax colouring and\n\
rebuilds them into a kvMath evaluator.")
  set(CPACK_DEBIAN_EDITORDEVELOPMENT_PACKAGE_NAME libkvmath-editor-dev)
  set(CPACK_DEBIAN_EDITORDEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_COMPONENT_EDITORDEVELOPMENT_DEPENDS Editor EngineDevelopment)
  set(CPACK_DEBIAN_EDITORDEVELOPMENT_PACKAGE_DEPENDS qt6-base-dev)
  set(CPACK_COMPONENT_EDITORDEVELOPMENT_DESCRIPTION
      "kvMath equation editor widget for Qt projects.\n\
Headers, the static library and the CMake component\n\
(find_package(kvMath COMPONENTS Editor)).")
endif()

# Each package's copyright (machine-readable, MIT) and changelog where Debian
# puts them; the changelog is compressed without name or time, so that every
# build gives the same bytes. Binaries are stripped.
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/changelog COMMAND_ERROR_IS_FATAL ANY)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME} COMPONENT ${component})
endforeach()
set(CPACK_STRIP_FILES ON)

include(CPack)
