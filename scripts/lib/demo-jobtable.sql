-- The demo's job table: style 1 active every minute into the demo output folder, the other
-- styles inactive with their defaults. DEMO_OUT stands for the folder (filled in by demo-run).
CREATE TABLE TblXMLExport (
  "Style" SMALLINT, "Active" SMALLINT, "TimePeriod" SMALLINT, "HotelBase" SMALLINT,
  "IncPEB" SMALLINT, "Zip" SMALLINT, "PEBExportTime" DATETIME, "LastRun" DATETIME,
  "FilePath" VARCHAR(200), "ErrMail" VARCHAR(200), "URL" VARCHAR(200), "B2B" SMALLINT,
  "B2C" SMALLINT, "Market" VARCHAR(150), "ImageFilesPath" VARCHAR(1000),
  "ImageFilesUrl" VARCHAR(1000), "ThreadCount" INTEGER);
INSERT INTO TblXMLExport ("Style", "Active", "TimePeriod", "Zip", "FilePath", "ErrMail", "URL")
  VALUES (1, 1, 1, 0, 'DEMO_OUT/tourindex', '', 'http://localhost/tourindex');
INSERT INTO TblXMLExport ("Style", "Active", "TimePeriod", "Zip", "FilePath", "ErrMail")
  VALUES (2, 0, 10, 1, '', ''), (3, 0, 10, 1, '', ''), (4, 0, 10, 1, '', ''),
         (5, 0, 10, 1, '', ''), (6, 0, 10, 1, '', ''), (7, 0, 10, 1, '', ''),
         (8, 0, 10, 1, '', ''), (9, 0, 10, 1, '', ''), (10, 0, 10, 1, '', ''),
         (11, 0, 10, 1, '', '');
