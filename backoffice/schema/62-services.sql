-- The services of a package's price lines: CatService holds the package's plan services (a
-- hotel, a flight, a transfer) with their sale prices per person, CatServiceNdx says which price
-- lines (CatPriceP.RecNo) each one belongs to. DA 0 = the outward direction of a flight.
create table CatService (
  CatPackID   integer not null,
  RecNo       integer not null,
  StepNo      integer,
  ServiceType varchar(10),            -- 'HOTEL', 'FLIGHT', 'TRANSFER', ...
  Service     varchar(10),            -- the hotel, flight, ... code
  DA          smallint,
  SaleAdl     numeric(18,2),
  SaleExtBed1 numeric(18,2),
  SaleExtBed2 numeric(18,2),
  SaleChdG1   numeric(18,2),
  SaleChdG2   numeric(18,2),
  SaleChdG3   numeric(18,2),
  SaleChdG4   numeric(18,2),
  primary key (CatPackID, RecNo)
);

create table CatServiceNdx (
  CatPackID    integer not null,
  ServiceRecNo integer not null,      -- CatService.RecNo
  CatPricePID  integer not null       -- CatPriceP.RecNo
);
create index CatServiceNdx_Service on CatServiceNdx (CatPackID, ServiceRecNo);
create index CatServiceNdx_Line on CatServiceNdx (CatPackID, CatPricePID);

-- Extra services of a package (insurance, visa, ...), priced per adult and child group, with the
-- price lines they belong to; CatPackExtSer says whether early booking is paid on them.
create table CatServiceExt (
  CatPackID   integer not null,
  RecNo       integer not null,
  ServiceType varchar(10),
  Code        varchar(10),
  SaleAdl     numeric(18,2),
  SaleChdG1   numeric(18,2),
  SaleChdG2   numeric(18,2),
  SaleChdG3   numeric(18,2),
  SaleChdG4   numeric(18,2),
  primary key (CatPackID, RecNo)
);

create table CatServiceExtNdx (
  CatPackID       integer not null,
  ServiceExtRecNo integer not null,   -- CatServiceExt.RecNo
  CatPricePID     integer not null    -- CatPriceP.RecNo
);
create index CatServiceExtNdx_Service on CatServiceExtNdx (CatPackID, ServiceExtRecNo);

create table CatPackExtSer (
  CatPackID   integer not null,
  ServiceType varchar(10),
  Code        varchar(10),
  PayPasEB    smallint                -- 1 = early booking is paid on this extra service
);
create index CatPackExtSer_Key on CatPackExtSer (CatPackID, ServiceType, Code);
