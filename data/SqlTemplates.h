#pragma once

#include <QString>

#include <vector>

// The SQL templates, one file per data-module component under data/sql, compiled into the
// program. Immutable: a worker that "copies" a template's text may hold a reference.
struct SqlTemplateEntry
{
  QString Name;
  QString Text;
};

const std::vector<SqlTemplateEntry>& SqlTemplateTable();

// The text of a template by component name; raises std::out_of_range for an unknown name.
const QString& SqlTemplate(const QString& name);

// Makes the session scripts under data/sql/session the ones that templates install in their
// sessions. REQUIRES: called at start, before any worker thread.
void UseEmbeddedSessionScripts();
