# hb_embed_sql(<target> <function> <output.cpp> <root> <files>...): compiles SQL templates into
# the program. The generated file defines `const std::vector<SqlTemplateEntry>& <function>()`
# (declare it where it is used), so that every library embeds its own templates under a name of
# its own. Each file becomes one entry of the table under its path below root without ".sql" (a
# component name, or "session/<name>" for a session script).
function(hb_embed_sql target function output root)
  if(NOT function MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "hb_embed_sql: \"${function}\" is no C++ function name")
  endif()
  set(files ${ARGN})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DROOT=${root} -DFUNCTION=${function}
            "-DFILES=${files}" -P ${PROJECT_SOURCE_DIR}/cmake/HbEmbedSqlScript.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/HbEmbedSqlScript.cmake
    COMMENT "Embedding SQL templates as ${function}()"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
