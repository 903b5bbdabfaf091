-- A value that is no integer in the second row.
CREATE TABLE TblXMLExport (Style SMALLINT, Active SMALLINT, TimePeriod SMALLINT);
INSERT INTO TblXMLExport VALUES (1, 1, 10), (2, 'abc', 10);
