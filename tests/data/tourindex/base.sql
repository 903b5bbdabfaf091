-- The fixture every template test starts from. The tests pin the clock at 2030-01-15 10:00:00,
-- so today is 2030-01-15.
--   Package 12345: holiday package HP1, operator OP1, market and target market DE, on sale all
--   of 2030, ready, package period 2030-05-01 to 2030-10-31, flight class ECO, no early booking
--   (PasEBValid 'N'), no special offers, no departure or arrival city.
--   Hotel ABC1 "Sun & Sea" in Side (21) in Turkey (2, with the Russian name "Турция"),
--   category 4*, child extras in group order 1 to 4.
--   One active price header (record 1: DBL, 2A, HB, 2 base beds, EUR) with one line (record 1:
--   check-in 2030-06-01, 7 nights, 100.00 per adult) and one occupancy (record 1: 2 adults).
insert into Location (RecID, Code, Name, NameID, ParentID, LocType) values
  (2, 'TR', 'Turkey', 102, null, 1),
  (21, 'SID', 'Side', null, 2, 3);
insert into LocalName (NameID, Lang, Name) values (102, 'RU', 'Турция');
insert into HotelCat (Code, Name) values ('4*', 'Four stars');
insert into Hotel (RecID, Code, Name, NameID, Location, Category, ChdCalcSale) values
  (1, 'ABC1', 'Sun & Sea', null, 21, '4*', 0);
insert into Room (Code, Name) values ('DBL', 'Double');
insert into RoomAccom (Code, Name) values ('2A', 'Two adults');
insert into Board (Code, Name) values ('HB', 'Half board');
insert into HotelRoom (Hotel, Code, VisiblePL, VisibleXML) values ('ABC1', 'DBL', 'Y', 1);
insert into HotelBoard (Hotel, Code, VisiblePL, VisibleXML) values ('ABC1', 'HB', null, null);
insert into HotelAccom (Hotel, Room, Code, MaxAdl, MaxChd) values ('ABC1', 'DBL', '2A', 3, 2);
insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult) values (1, 'ABC1', 'DBL', '2A', 2);
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, PasEBValid, PLSpoExists, FlightClass)
  values (12345, 'HP1', 'DE', 'DE', 'OP1', '2030-01-01', '2030-12-31', '2030-05-01',
          '2030-10-31', 'Y', 'N', 0, 'ECO');
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, Status) values
  (12345, 1, 'ABC1', 'DBL', '2A', 'HB', 2, 'EUR', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl) values
  (12345, 1, 1, '2030-06-01', 7, 100.00);
