-- Flights and the days they fly.
create table AirLine (
  Code    varchar(10) not null,
  Name    varchar(30),
  NameID  integer,
  CarCode varchar(3)
);
create index AirLine_Code on AirLine (Code);

create table Airport (
  Code     varchar(10) not null,
  Name     varchar(30),
  NameID   integer,
  Location integer
);
create index Airport_Code on Airport (Code);

create table Flight (
  Code    varchar(10) not null,
  AirLine varchar(10),
  DepAir  varchar(10),
  ArrAir  varchar(10),
  DepCity integer,
  ArrCity integer
);
create index Flight_Code on Flight (Code);

create table FlightDay (
  FlightNo varchar(10) not null,
  FlyDate  timestamp(0) not null,
  DepTime  time(0),
  ArrTime  time(0)
);
create index FlightDay_Key on FlightDay (FlightNo, FlyDate);
