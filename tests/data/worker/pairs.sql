-- The back office of the worker tests (the clock stands at 2019-03-04 10:15:00): package 12345
-- (holiday package HP1, operator OP1, market DE, on sale all of 2019, ready, published for B2B
-- and B2C since 2019-01-01, an only-hotel package) with hotels ABC1, "A B" and "A/B" (RecID 77),
-- each with one active price header and one line (check-in 2019-06-01, 7 nights, 100.00 per
-- adult, two adults). Package 12346 (same, not published for B2B or B2C, a flight package of
-- market RU) has hotel XYZ1.
insert into Location (RecID, Code, Name, NameID, ParentID, LocType) values
  (2, 'TR', 'Turkey', null, null, 1), (21, 'SID', 'Side', null, 2, 3);
insert into HotelCat (Code, Name) values ('4*', 'Four stars');
insert into Hotel (RecID, Code, Name, NameID, Location, Category, ChdCalcSale) values
  (1, 'ABC1', 'Sun & Sea', null, 21, '4*', 0),
  (2, 'A B', 'Blank', null, 21, '4*', 0),
  (77, 'A/B', 'Slash', null, 21, '4*', 0),
  (4, 'XYZ1', 'Flight hotel', null, 21, '4*', 0);
insert into Room (Code, Name) values ('DBL', 'Double');
insert into RoomAccom (Code, Name) values ('2A', 'Two adults');
insert into Board (Code, Name) values ('HB', 'Half board');
insert into HotelRoom (Hotel, Code, VisiblePL, VisibleXML)
  select Code, 'DBL', 'Y', 1 from Hotel;
insert into HotelBoard (Hotel, Code, VisiblePL, VisibleXML)
  select Code, 'HB', null, null from Hotel;
insert into HotelAccom (Hotel, Room, Code, MaxAdl, MaxChd)
  select Code, 'DBL', '2A', 3, 2 from Hotel;
insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult)
  select RecID, Code, 'DBL', '2A', 2 from Hotel;
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, PasEBValid, PLSpoExists, FlightClass, WebPub,
                         WebPubDate, B2CPub, B2CPubDate, PackType)
  values (12345, 'HP1', 'DE', 'DE', 'OP1', '2019-01-01', '2019-12-31', '2019-05-01',
          '2019-10-31', 'Y', 'N', 0, 'ECO', 'Y', '2019-01-01', 1, '2019-01-01', 'H'),
         (12346, 'HP2', 'RU', 'RU', 'OP1', '2019-01-01', '2019-12-31', '2019-05-01',
          '2019-10-31', 'Y', 'N', 0, 'ECO', 'N', null, 0, null, 'F');
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, Status) values
  (12345, 1, 'ABC1', 'DBL', '2A', 'HB', 2, 'EUR', 1),
  (12345, 2, 'A B', 'DBL', '2A', 'HB', 2, 'EUR', 1),
  (12345, 3, 'A/B', 'DBL', '2A', 'HB', 2, 'EUR', 1),
  (12346, 1, 'XYZ1', 'DBL', '2A', 'HB', 2, 'EUR', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl)
  select CatPackID, RecNo, RecNo, '2019-06-01', 7, 100.00 from CatPriceA;

-- Scripted documents: each run of the stand-in price list takes the first row.
create table WorkerQueue (Seq integer generated always as identity, Doc text, HasEB integer);

-- A hotel offer of ABC1, whose changes the early-booking search notices (its KBStr signature).
insert into HotelFeed (RecID, Hotel, Status, ForSale, SaleBegDate, SaleEndDate, BegDate, EndDate,
                       AccomDays, MinDay, MaxDay, Room, Board, SupPer) values
  (17, 'ABC1', 1, 1, '2019-01-01', '2019-12-31', '2019-06-01', '2019-09-30', '1111111', null,
   null, null, 'HB', 12.5);

-- Packages A-F of the hotel-only styles, held back from every search (Ready 'N') until a suite
-- makes them ready. Each has one price header and line (check-in 2019-06-01, 7 nights) and is on
-- sale from 2014 on; its holiday package's plan, type, publication and target market:
--   A 301  HPA  hotel + FLIGHT     'F'  B2B and B2C since 2019-01-01   market A  hotel ABC1
--   B 302  HPB  hotel              'H'  B2B since 2019-01-01           market B  hotel ABC1
--   C 303  HPC  TRANSPORT + hotel  'F'  B2B and B2C since 2019-01-01   market A  hotel XYZ1
--   D 4711 HPD  hotel              'O'  unpublished, HbSearchPub 0     market B  hotel ANT01
--   E 305  HPE  hotel              'O'  B2C since 2019-01-01           market C  hotel "A B"
--   F 306  HPF  hotel              'O'  unpublished, HbSearchPub 1     market A  hotel ABC1
insert into Hotel (RecID, Code, Name, NameID, Location, Category, ChdCalcSale) values
  (5, 'ANT01', 'Antalya', null, 21, '4*', 0);
insert into HotelRoom (Hotel, Code, VisiblePL, VisibleXML) values ('ANT01', 'DBL', 'Y', 1);
insert into HotelBoard (Hotel, Code, VisiblePL, VisibleXML) values ('ANT01', 'HB', null, null);
insert into HotelAccom (Hotel, Room, Code, MaxAdl, MaxChd) values ('ANT01', 'DBL', '2A', 3, 2);
insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult) values (5, 'ANT01', 'DBL', '2A', 2);
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, PasEBValid, PLSpoExists, FlightClass, WebPub,
                         WebPubDate, B2CPub, B2CPubDate, HbSearchPub, PackType)
  select RecID, HolPack, Market, Market, 'OP1', '2014-01-01', '2019-12-31', '2019-05-01',
         '2019-10-31', 'N', 'N', 0, 'ECO', WebPub, WebPubDate, B2CPub, B2CPubDate, HbSearchPub,
         PackType
  from (values
    (301, 'HPA', 'A', 'Y', timestamp '2019-01-01', 1, timestamp '2019-01-01', null, 'F'),
    (302, 'HPB', 'B', 'Y', '2019-01-01', 0, null, null, 'H'),
    (303, 'HPC', 'A', 'Y', '2019-01-01', 1, '2019-01-01', null, 'F'),
    (4711, 'HPD', 'B', 'N', null, 0, null, 0, 'O'),
    (305, 'HPE', 'C', 'N', null, 1, '2019-01-01', null, 'O'),
    (306, 'HPF', 'A', null, null, null, null, 1, 'O'))
    as p (RecID, HolPack, Market, WebPub, WebPubDate, B2CPub, B2CPubDate, HbSearchPub, PackType);
insert into HolPackPlan (HolPack, StepNo, StepType, Service) values
  ('HPA', 1, 1, 'HOTEL'), ('HPA', 2, 1, 'FLIGHT'), ('HPB', 1, 1, 'HOTEL'),
  ('HPC', 1, 1, 'TRANSPORT'), ('HPC', 2, 1, 'HOTEL'), ('HPD', 1, 1, 'HOTEL'),
  ('HPE', 1, 1, 'HOTEL'), ('HPF', 1, 1, 'HOTEL');
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, Status) values
  (301, 1, 'ABC1', 'DBL', '2A', 'HB', 2, 'EUR', 1),
  (302, 1, 'ABC1', 'DBL', '2A', 'HB', 2, 'EUR', 1),
  (303, 1, 'XYZ1', 'DBL', '2A', 'HB', 2, 'EUR', 1),
  (4711, 1, 'ANT01', 'DBL', '2A', 'HB', 2, 'EUR', 1),
  (305, 1, 'A B', 'DBL', '2A', 'HB', 2, 'EUR', 1),
  (306, 1, 'ABC1', 'DBL', '2A', 'HB', 2, 'EUR', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl)
  select CatPackID, RecNo, RecNo, '2019-06-01', 7, 100.00 from CatPriceA where CatPackID not in (12345, 12346);

-- The parameters each run of the stand-in price list was given, when it records them.
create table WorkerCall (Seq integer generated always as identity, CatPackID integer,
                         Hotel text, MinCheckIn text, MaxCheckIn text, WithEB integer);
