# hb_embed_sql(<target> <output.cpp> <root> <files>...): compiles the SQL templates into the
# program. Each file becomes one entry of the template table under its path below root without
# ".sql" (a component name, or "session/<name>" for a session script).
function(hb_embed_sql target output root)
  set(files ${ARGN})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DROOT=${root} "-DFILES=${files}"
            -P ${PROJECT_SOURCE_DIR}/cmake/HbEmbedSqlScript.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/HbEmbedSqlScript.cmake
    COMMENT "Embedding SQL templates"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
