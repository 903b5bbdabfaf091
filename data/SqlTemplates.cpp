#include "data/SqlTemplates.h"

#include <stdexcept>

const QString& SqlTemplate(const QString& name)
{
  for (const SqlTemplateEntry& entry : SqlTemplateTable())
    if (entry.Name == name)
      return entry.Text;
  throw std::out_of_range("no SQL template named " + name.toStdString());
}
