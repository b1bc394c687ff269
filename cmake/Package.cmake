# `cpack` builds Debian packages: kvmath-cli (the command-line tool, its manual
# page and completion; no GUI library), kvmath (the desktop application, which
# brings kvmath-cli along), kvmath-examples (the example models), libkvmath0 and
# libkvmath-dev (the engine for C++ projects), libkvmath-doc (its API
# reference), libkvmath-editor0 and libkvmath-editor-dev (the editor widget).
# Packages are built from a tree configured with the prefix /usr (multiarch
# library folders), dpkg-buildflags' flags and KV_API_DOCS (the package test does).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvmath)
set(CPACK_PACKAGE_VENDOR kvMath)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kvMath developers <${KV_CONTACT_EMAIL}>")
# Each package's Description is its component's: the synopsis, then the long
# description. A paragraph every package repeats, as Debian's descriptions do.
set(kv_about "kvMath builds models of equations over complex numbers, such as\n\
Y: Sin(C)*Cos(3*C), in 80-bit extended precision and evaluates them, every\n\
invalid operation, division by zero and overflow reported as an error.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL Tool Examples)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KV_WEB_ADDRESS})
# Debian's Multi-Arch field, which CPack does not write: cmake/debian/FinishPackages.cmake
# adds it from CPACK_DEBIAN_<COMPONENT>_PACKAGE_MULTIARCH. Libraries are
# "same" (every architecture's can be installed at once: their files are in
# multiarch folders or the same everywhere); programs, documentation and data
# whose interface is the same on every architecture are "foreign".

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME kvmath-cli)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION math)
set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_TOOL_PACKAGE_MULTIARCH foreign)
set(CPACK_DEBIAN_TOOL_PACKAGE_SUGGESTS kvmath-examples)
set(CPACK_COMPONENT_TOOL_DESCRIPTION
    "command-line tool to evaluate and plot kvMath models\n\
${kv_about}\n\
.\n\
The kvmath tool checks and evaluates models, prints their compiled form, and\n\
plots their curves into PNG, SVG, PDF or CSV files. It needs no display server.")

set(CPACK_DEBIAN_EXAMPLES_PACKAGE_NAME kvmath-examples)
set(CPACK_DEBIAN_EXAMPLES_PACKAGE_SECTION math)
set(CPACK_DEBIAN_EXAMPLES_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_EXAMPLES_PACKAGE_MULTIARCH foreign)
set(CPACK_COMPONENT_EXAMPLES_DESCRIPTION
    "example models for kvMath\n\
${kv_about}\n\
.\n\
This package holds a gallery of example models, as text and as model files:\n\
curves, colours, pen lifts, complex maps, pieces, noise and a fault. The\n\
application lists them under File > Examples; kvmath plots them.")

if(TARGET kvMathEvaluatorDemo)
  list(APPEND CPACK_COMPONENTS_ALL Runtime)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME kvmath)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
  set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
      "desktop application to write kvMath models and plot them\n\
${kv_about}\n\
.\n\
The application edits a model with syntax colouring, plots the curve its\n\
equations X and Y draw as the counter C runs, coloured by Red, Green and\n\
Blue, and lets the plot be explored, zoomed and exported.")
  # Loaded at run time, so the library scan cannot see it: Qt's window-system
  # plugins. The tool comes along, as it did before it had a package of its
  # own; the examples are what File > Examples lists.
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "qt6-qpa-plugins, kvmath-cli (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "kvmath-examples (= ${PROJECT_VERSION})")
endif()

# The engine: the shared library, and what C++ projects build with. No Qt.
list(APPEND CPACK_COMPONENTS_ALL Engine EngineDevelopment)
set(CPACK_DEBIAN_ENGINE_PACKAGE_NAME libkvmath0)
set(CPACK_DEBIAN_ENGINE_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_ENGINE_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENGINE_PACKAGE_MULTIARCH same)
set(CPACK_COMPONENT_ENGINE_DESCRIPTION
    "expression engine over complex numbers (shared library)\n\
${kv_about}\n\
.\n\
Host programs bind their own variables and functions. This package holds the\n\
shared library.")
set(CPACK_DEBIAN_ENGINEDEVELOPMENT_PACKAGE_NAME libkvmath-dev)
set(CPACK_DEBIAN_ENGINEDEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_ENGINEDEVELOPMENT_PACKAGE_MULTIARCH same)
set(CPACK_COMPONENT_ENGINEDEVELOPMENT_DEPENDS Engine)
set(CPACK_DEBIAN_ENGINEDEVELOPMENT_PACKAGE_SUGGESTS libkvmath-doc)
set(CPACK_COMPONENT_ENGINEDEVELOPMENT_DESCRIPTION
    "expression engine over complex numbers (development files)\n\
${kv_about}\n\
.\n\
This package holds what C++20 projects build with: the headers, the static\n\
library, a CMake package (find_package(kvMath COMPONENTS Engine)), a\n\
pkg-config file (kvmath) and example programs.")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# Library packages refresh the library cache through dpkg's ldconfig trigger,
# not through scripts (CPack's are taken out once the packages are made), and
# list their symbols (written from cmake/debian/*.symbols as the packages are made).
set(kv_symbols_dir ${PROJECT_BINARY_DIR}/debian-symbols)
set(CPACK_DEBIAN_ENGINE_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers
    ${kv_symbols_dir}/libkvmath0/symbols)
set(CPACK_DEBIAN_EDITOR_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers
    ${kv_symbols_dir}/libkvmath-editor0/symbols)
set(CPACK_KV_DEBIAN_FILES ${CMAKE_CURRENT_LIST_DIR}/debian) # symbols templates, lintian overrides, doc-base
set(CPACK_KV_SYMBOLS_DIR ${kv_symbols_dir})
set(CPACK_KV_LIBDIR ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
set(CPACK_KV_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/PrepareStagedFiles.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/FinishPackages.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The editor's library needs the engine's, which is in a package being made:
# dpkg-shlibdeps is shown where it is staged (cmake/PackageAtBuild.cmake, read when cpack runs).
set(KV_ENGINE_STAGED_LIBDIR Engine${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/PackageAtBuild.cmake.in ${PROJECT_BINARY_DIR}/PackageAtBuild.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/PackageAtBuild.cmake)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

if(KV_INSTALL_API_DOCS)
  list(APPEND CPACK_COMPONENTS_ALL ApiReference)
  set(CPACK_DEBIAN_APIREFERENCE_PACKAGE_NAME libkvmath-doc)
  set(CPACK_DEBIAN_APIREFERENCE_PACKAGE_SECTION doc)
  set(CPACK_DEBIAN_APIREFERENCE_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_APIREFERENCE_PACKAGE_MULTIARCH foreign)
  set(CPACK_COMPONENT_APIREFERENCE_DESCRIPTION
      "expression engine over complex numbers (API reference)\n\
${kv_about}\n\
.\n\
This package holds the reference of the engine's and the editor widget's\n\
C++ interface, in HTML.")
endif()

if(KV_INSTALL_EDITOR)
  list(APPEND CPACK_COMPONENTS_ALL Editor EditorDevelopment)
  set(CPACK_DEBIAN_EDITOR_PACKAGE_NAME libkvmath-editor0)
  set(CPACK_DEBIAN_EDITOR_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_EDITOR_PACKAGE_MULTIARCH same)
  set(CPACK_COMPONENT_EDITOR_DEPENDS Engine)
  set(CPACK_DEBIAN_EDITOR_PACKAGE_SHLIBDEPS ON)
  set(CPACK_COMPONENT_EDITOR_DESCRIPTION
      "equation editor widget for kvMath models (shared library)\n\
${kv_about}\n\
.\n\
The editor is a Qt Widgets control that edits a model's lines with syntax\n\
colouring and rebuilds them into an evaluator. This package holds the\n\
shared library.")
  set(CPACK_DEBIAN_EDITORDEVELOPMENT_PACKAGE_NAME libkvmath-editor-dev)
  set(CPACK_DEBIAN_EDITORDEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_EDITORDEVELOPMENT_PACKAGE_MULTIARCH same)
  set(CPACK_COMPONENT_EDITORDEVELOPMENT_DEPENDS Editor EngineDevelopment)
  set(CPACK_DEBIAN_EDITORDEVELOPMENT_PACKAGE_DEPENDS qt6-base-dev)
  set(CPACK_COMPONENT_EDITORDEVELOPMENT_DESCRIPTION
      "equation editor widget for kvMath models (development files)\n\
${kv_about}\n\
.\n\
The editor is a Qt Widgets control that edits a model's lines with syntax\n\
colouring and rebuilds them into an evaluator. This package holds what Qt\n\
projects build with: the headers, the static library and the CMake component\n\
(find_package(kvMath COMPONENTS Editor)).")
endif()

# The fields FinishPackages.cmake adds, by package name.
set(CPACK_KV_MULTIARCH "")
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  if(DEFINED CPACK_DEBIAN_${upper}_PACKAGE_MULTIARCH)
    list(APPEND CPACK_KV_MULTIARCH "${CPACK_DEBIAN_${upper}_PACKAGE_NAME}=${CPACK_DEBIAN_${upper}_PACKAGE_MULTIARCH}")
  endif()
endforeach()

# Each package's copyright (machine-readable, MIT) and changelog where Debian
# puts them; the changelog is compressed without name or time, so that every
# build gives the same bytes. Binaries are stripped as Debian strips them
# (PrepareStagedFiles.cmake), not by CPack.
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/changelog COMMAND_ERROR_IS_FATAL ANY)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME} COMPONENT ${component})
endforeach()

include(CPack)
