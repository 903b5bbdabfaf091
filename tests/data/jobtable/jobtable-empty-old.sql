-- An older layout without any row.
CREATE TABLE TblXMLExport (Style SMALLINT, Active SMALLINT, TimePeriod SMALLINT);
