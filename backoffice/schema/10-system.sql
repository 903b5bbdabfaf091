-- System parameters and markets.
create table ParamSystem (
  Market      varchar(10) not null primary key,
  CustomRegID varchar(20)
);

create table Market (
  RecID integer generated always as identity primary key,
  Code  varchar(10) not null unique,
  Name  varchar(50),
  Lang  varchar(10),
  Cur   varchar(5)
);

create table ParamPrice (
  Market varchar(10) not null primary key
);

create table HotelSeason (
  RecID integer generated always as identity primary key
);
