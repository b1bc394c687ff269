# A program's manual page, made by help2man from its --help and --version (the
# same texts the program prints) and compressed as manual pages are installed
# (gzip -n: no name or time, the same bytes each build). A third argument
# names a program that prints help2man's include file: the sections --help
# does not hold. Gives the page's path in <target>_MANUAL_PAGE.
find_program(HELP2MAN help2man REQUIRED)

function(kv_manual_page target summary)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${target}.1)
  set(include_options)
  set(include_depends)
  if(ARGC GREATER 2)
    set(sections ${CMAKE_CURRENT_BINARY_DIR}/${target}.h2m)
    add_custom_command(OUTPUT ${sections}
      COMMAND ${ARGV2} > ${sections}
      DEPENDS ${ARGV2}
      VERBATIM)
    set(include_options --include=${sections})
    set(include_depends ${sections})
  endif()
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${HELP2MAN} --no-info --section=1 --source=kvMath --name=${summary} ${include_options}
            --output=${page} $<TARGET_FILE:${target}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${target} ${include_depends}
    VERBATIM)
  add_custom_target(${target}_man ALL DEPENDS ${page}.gz)
  set(${target}_MANUAL_PAGE ${page}.gz PARENT_SCOPE)
endfunction()
