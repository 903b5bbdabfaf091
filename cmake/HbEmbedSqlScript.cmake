# Run by hb_embed_sql at build time: writes a C++ table of the templates' texts.
set(body "")
list(SORT FILES)
foreach(file ${FILES})
  # The name is the path below the templates' folder without ".sql": "TQry", "session/Common".
  file(RELATIVE_PATH name ${ROOT} ${file})
  string(REGEX REPLACE "\\.sql$" "" name "${name}")
  file(READ ${file} text)
  string(FIND "${text}" ")hbsql\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the embedding delimiter")
  endif()
  string(APPEND body "    {u\"${name}\"_s, uR\"hbsql(${text})hbsql\"_s},\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "// Generated from data/sql at build time; do not edit.
#include \"data/SqlTemplates.h\"

using namespace Qt::StringLiterals;

const std::vector<SqlTemplateEntry>& SqlTemplateTable()
{
  static const std::vector<SqlTemplateEntry> table = {
${body}  };
  return table;
}
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
