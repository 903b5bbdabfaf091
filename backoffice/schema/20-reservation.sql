-- Reservation and catalogue tables: the settings dialog's check of a back-office database looks
-- for them.
create table ResMain (
  RecID integer generated always as identity primary key,
  ResNo varchar(10) not null
);

create table ResService (
  RecID   integer generated always as identity primary key,
  ResNo   varchar(10) not null,
  Service varchar(10)
);

create table Catalog (
  RecID integer generated always as identity primary key,
  Code  varchar(10) not null
);
