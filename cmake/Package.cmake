# `cpack` builds Debian packages: kvmath-cli (the command-line tool, its manual
# page, completion and the examples; no GUI library), kvmath (the desktop
# application, which brings kvmath-cli along) and libkvmath-dev (the libraries
# for C++ projects).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvmath)
set(CPACK_PACKAGE_VENDOR kvMath)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kvMath developers <${KV_CONTACT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Math models of equations over complex numbers, evaluated and plotted")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL Tool Development)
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

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkvmath-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "kvMath expression engine for C++ projects.\n\
Static library, headers, a CMake package (find_package(kvMath)) and a\n\
pkg-config file.")
set(kv_development_depends "")
if(KV_INSTALL_EDITOR)
  string(APPEND CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
         "\nThe equation editor widget, a Qt Widgets control bound to an evaluator.")
  list(APPEND kv_development_depends qt6-base-dev)
endif()
if(KV_WITH_ASMJIT)
  list(APPEND kv_development_depends libasmjit-dev) # the static engine links AsmJit's static library
endif()
if(kv_development_depends)
  list(JOIN kv_development_depends ", " CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS)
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
