-- The back office of the group-style worker tests (the clock stands at 2019-03-04 10:15:00):
-- package 2001 (holiday package PK01 with a flight, operator OP1, market RU, on sale all of 2019,
-- ready, published for B2B since 2019-01-01) with hotel ABC1: one active price header and one
-- line (check-in 2019-06-01, 7 nights). Hotel "A/B" (RecID 77) has no prices until a test
-- gives it some. Further groups are added by the tests (AddGroup). ABC1 sells DBL/STD/AI to two
-- adults, so that the real MerlinQry prices the line: 1000.00.
insert into Location (RecID, Code, Name, NameID, ParentID, LocType) values
  (2, 'TR', 'Turkey', null, null, 1), (21, 'SID', 'Side', null, 2, 3);
insert into HotelCat (Code, Name) values ('4*', 'Four stars');
insert into Hotel (RecID, Code, Name, NameID, Location, Category, ChdCalcSale) values
  (1, 'ABC1', 'Sun & Sea', null, 21, '4*', 0),
  (77, 'A/B', 'Slash', null, 21, '4*', 0);
insert into Room (Code, Name) values ('DBL', 'Double');
insert into RoomAccom (Code, Name) values ('STD', 'Standard');
insert into Board (Code, Name) values ('AI', 'All inclusive');
insert into HotelRoom (Hotel, Code, VisiblePL, VisibleXML) values ('ABC1', 'DBL', 'Y', 1);
insert into HotelAccom (Hotel, Room, Code, MaxAdl, MaxChd) values ('ABC1', 'DBL', 'STD', 2, 0);
insert into HotelBoard (Hotel, Code, VisiblePL, VisibleXML) values ('ABC1', 'AI', 'Y', 1);
insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult) values (501, 'ABC1', 'DBL', 'STD', 2);
insert into HolPackPlan (HolPack, StepNo, StepType, Service) values
  ('PK01', 1, 1, 'FLIGHT'), ('PK02', 1, 1, 'FLIGHT');
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, PackType, PasEBValid, PLSpoExists, WebPub,
                         WebPubDate)
  values (2001, 'PK01', 'RU', 'RU', 'OP1', '2019-01-01', '2019-12-31', '2019-05-01',
          '2019-10-31', 'Y', 'P', 'N', 0, 'Y', '2019-01-01');
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, Status) values
  (2001, 1, 'ABC1', 'DBL', 'STD', 'AI', 2, 'EUR', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SalePrice, SaleAdl) values
  (2001, 1, 1, '2019-06-01', 7, 1000.00, 500.00);

-- Scripted documents: each attempt of the stand-in price list takes the first row (Doc 'RAISE'
-- makes the attempt fail); WorkerCalls records each attempt's group and how many of the holiday
-- package's packages its filter let through.
create table WorkerQueue (Seq integer generated always as identity, Doc text, HasEB integer,
                          HasPrice integer not null default 1);
create table WorkerCalls (Seq integer generated always as identity, Hotel text, HolPack text,
                          Market text, Operator text, LatestEB smallint, Packs integer);
