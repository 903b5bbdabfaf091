-- The fixture every INVIA template test starts from. The tests pin the clock at
-- 2030-01-15 10:00:00, so today is 2030-01-15.
--   Package 1001: holiday package PK01 (a flight on its plan), operator OP1, market and target
--   market RU, on sale all of 2030, ready, package type P, category PAU (no local name yet),
--   package period 2030-02-01 to 2030-03-31, flight class ECO, no early booking (PasEBValid
--   'N'), no special offers.
--   Hotel ABC1 (record 12) "Sun & Sea" in Side (21) in Turkey (2), category 4*, child extras in
--   group order 1 to 4; no child rule, so dbo.HotChdCalc gives 0.
--   One active price header (record 1: DBL, STD, AI, 2 base beds, EUR) with one line (record
--   11: check-in 2030-02-14, today + 30, 7 nights, 1000.00 for the base beds, extra beds 300.00
--   and 200.00, adults 500.00, children of group 1 (2 to 12) 100.00) and four occupancies:
--   501 two adults, 502 three, 503 two and a child, 504 five.
insert into Location (RecID, Code, Name, NameID, ParentID, LocType) values
  (2, 'TR', 'Turkey', null, null, 1),
  (21, 'SID', 'Side', null, 2, 3);
insert into HotelCat (Code, Name) values ('4*', 'Four stars');
insert into Hotel (RecID, Code, Name, NameID, Location, Category, ChdCalcSale) values
  (12, 'ABC1', 'Sun & Sea', null, 21, '4*', 0);
insert into Room (Code, Name) values ('DBL', 'Double');
insert into RoomAccom (Code, Name) values ('STD', 'Standard');
insert into Board (Code, Name) values ('AI', 'All inclusive'), ('HB', 'Half board');
insert into HotelRoom (Hotel, Code, VisiblePL, VisibleXML) values ('ABC1', 'DBL', 'Y', 1);
insert into HotelAccom (Hotel, Room, Code, MaxAdl, MaxChd) values ('ABC1', 'DBL', 'STD', 5, 2);
insert into HotelBoard (Hotel, Code, VisiblePL, VisibleXML) values
  ('ABC1', 'AI', null, null), ('ABC1', 'HB', null, null);
insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult, ChdAgeG1) values
  (501, 'ABC1', 'DBL', 'STD', 2, 0),
  (502, 'ABC1', 'DBL', 'STD', 3, 0),
  (503, 'ABC1', 'DBL', 'STD', 2, 1),
  (504, 'ABC1', 'DBL', 'STD', 5, 0);
insert into HolPackPlan (HolPack, StepNo, StepType, Service) values ('PK01', 1, 1, 'FLIGHT');
insert into HolPackCat (Code, Name, NameID) values ('PAU', 'Package', 7001);
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, PackType, PasEBValid, PLSpoExists, FlightClass,
                         Category)
  values (1001, 'PK01', 'RU', 'RU', 'OP1', '2030-01-01', '2030-12-31', '2030-02-01',
          '2030-03-31', 'Y', 'P', 'N', 0, 'ECO', 'PAU');
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, ExtBed, Chd, SaleCur,
                       Status) values
  (1001, 1, 'ABC1', 'DBL', 'STD', 'AI', 2, 2, 1, 'EUR', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SalePrice, SaleAdl,
                       SaleExtBed1, SaleExtBed2, SaleChdG1, ChdG1Age1, ChdG1Age2) values
  (1001, 1, 11, '2030-02-14', 7, 1000.00, 500.00, 300.00, 200.00, 100.00, 2, 12);
