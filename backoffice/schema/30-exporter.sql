-- The exporter's per-style publication settings.
create table HbQMXMLExpParams (
  StyleNo integer primary key,
  IncPEB  boolean,
  B2B     boolean,
  B2C     boolean,
  HbS     boolean,
  Market  varchar(200)
);
