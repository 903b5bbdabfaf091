-- (Re)creates the session table pg_temp.Flights that InsTmpFlight fills with the flights of one
-- package and the price-list templates read on the same connection; ends by selecting it.
drop table if exists pg_temp.Flights;
create temp table pg_temp.Flights (
  Flight               varchar(10),
  DepAir               varchar(5),
  ArrAir               varchar(5),
  DepCity              varchar(400),
  ArrCity              varchar(400),
  Date                 timestamp(0),
  DepTime              varchar(8),
  ArrTime              varchar(8),
  AirLine              varchar(10),
  AirLineName          varchar(400),
  LatinAirLineName     varchar(30),
  AirLineCarCode       varchar(3),
  Airport              varchar(5),
  AirPortName          varchar(400),
  LatinAirPortName     varchar(30),
  AirportCity          integer,
  AirportCityCode      varchar(10),
  AirportCityName      varchar(400),
  AirportCityLatinName varchar(30),
  Direction            varchar(10)
);
create index MyIndex on pg_temp.Flights (Flight, Date);
select * from pg_temp.Flights order by Flight, Date
