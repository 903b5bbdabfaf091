-- A newer layout: the 17 fields and one more.
CREATE TABLE TblXMLExport (
  Style SMALLINT, Active SMALLINT, TimePeriod SMALLINT, HotelBase SMALLINT, IncPEB SMALLINT,
  Zip SMALLINT, PEBExportTime DATETIME, LastRun DATETIME, FilePath VARCHAR(200),
  ErrMail VARCHAR(200), URL VARCHAR(200), B2B SMALLINT, B2C SMALLINT, Market VARCHAR(150),
  ImageFilesPath VARCHAR(1000), ImageFilesUrl VARCHAR(1000), ThreadCount INTEGER,
  Extra VARCHAR(10));
INSERT INTO TblXMLExport (Style, Active, TimePeriod, FilePath, ThreadCount, Extra) VALUES
  (1, 1, 5, '/a', 70000, 'x'), (2, 0, 10, '/b', 3, 'y');
