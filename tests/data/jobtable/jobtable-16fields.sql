-- A job table of the older layout: the first 16 fields, without ThreadCount.
CREATE TABLE TblXMLExport (
  Style SMALLINT, Active SMALLINT, TimePeriod SMALLINT, HotelBase SMALLINT, IncPEB SMALLINT,
  Zip SMALLINT, PEBExportTime DATETIME, LastRun DATETIME, FilePath VARCHAR(200),
  ErrMail VARCHAR(200), URL VARCHAR(200), B2B SMALLINT, B2C SMALLINT, Market VARCHAR(150),
  ImageFilesPath VARCHAR(1000), ImageFilesUrl VARCHAR(1000));
INSERT INTO TblXMLExport VALUES
  (1, 1, 15, 0, 1, 1, '06:30:00', '2019-03-04 10:15:00', '/srv/export/Köln', 'ops@t.test',
   'http://h/x', 1, 0, 'DE', '/srv/img', 'http://h/img'),
  (2, 0, 20, 1, 0, 0, '07:45:00', '2019-03-05 11:00:00', '/srv/export/merlin', 'a@t.test',
   'http://h/m', 0, 1, 'AT', '/srv/i2', 'http://h/i2'),
  (5, 1, 30, 0, 1, 1, '23:59:00', '2019-03-06 12:30:45', '/srv/export/ex', 'b@t.test',
   'http://h/e', 1, 1, 'RU', '/srv/i5', 'http://h/i5');
