-- The 17 fields in another order, with names in other cases.
CREATE TABLE tblxmlexport (
  threadcount INTEGER, STYLE SMALLINT, FilePath VARCHAR(200), Active SMALLINT,
  TimePeriod SMALLINT, HotelBase SMALLINT, IncPEB SMALLINT, Zip SMALLINT,
  PEBExportTime DATETIME, LastRun DATETIME, ErrMail VARCHAR(200), URL VARCHAR(200),
  B2B SMALLINT, B2C SMALLINT, Market VARCHAR(150), ImageFilesPath VARCHAR(1000),
  ImageFilesUrl VARCHAR(1000));
INSERT INTO tblxmlexport (threadcount, STYLE, FilePath, Active, TimePeriod) VALUES
  (4, 1, '/one', 1, 7), (2, 2, '/two', 0, 9);
