# hb_embed_sql(<target> <output.cpp> <files>...): compiles the SQL templates into the program.
# Each file becomes one entry of the template table under its base name (the component name).
function(hb_embed_sql target output)
  set(files ${ARGN})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} "-DFILES=${files}"
            -P ${PROJECT_SOURCE_DIR}/cmake/HbEmbedSqlScript.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/HbEmbedSqlScript.cmake
    COMMENT "Embedding SQL templates"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
