# ulmavex_gzip(TARGET SOURCE OUTPUT): compresses SOURCE into OUTPUT in every
# build, as Debian wants manual pages and changelogs. gzip -n leaves the name
# and date out of the header, so two builds give the same bytes.
function(ulmavex_gzip target source output)
  cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  cmake_path(GET output PARENT_PATH folder)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" gzip ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
