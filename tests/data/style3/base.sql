-- The fixture every style-3 test starts from (clock 2030-01-15 10:00:00, today 2030-01-15).
--   Package 12345: holiday package HP1, operator OP1, market DE, on sale all of 2030, package
--   period 2030-05-01 to 2030-10-31, flight class ECO, early booking allowed (PasEBValid 'Y'),
--   no special offers, special-offer number 7.
--   Hotel ABC1 "Sun & Sea" in Side (21) in Turkey (2), category 4*, child extras in group order
--   1 to 4.
--   Price header 1 (DBL, 2A, HB, 2 base beds, EUR) with lines 1 (check-in 2030-03-15, 7 nights)
--   and 2 (check-in 2031-03-15, 7 nights); each line: 1000.00 for its base beds, 480.00 per
--   adult, 250.00 for the first extra bed, children of group 1 (2.00-11.99) at 120.00.
--   Occupancies: 1 (2 adults), 2 (3 adults), 3 (2 adults and a child of group 1).
--   So: 2 adults 1000.00; 3 adults 1000.00 + 250.00 = 1250.00; 2 adults + child 1000.00 +
--   120.00 = 1120.00.
insert into Location (RecID, Code, Name, NameID, ParentID, LocType) values
  (2, 'TR', 'Turkey', null, null, 1),
  (21, 'SID', 'Side', null, 2, 3);
insert into HotelCat (Code, Name) values ('4*', 'Four stars');
insert into Hotel (RecID, Code, Name, NameID, Location, Category, ChdCalcSale) values
  (1, 'ABC1', 'Sun & Sea', null, 21, '4*', 0);
insert into Room (Code, Name) values ('DBL', 'Double');
insert into RoomAccom (Code, Name) values ('2A', 'Two adults');
insert into Board (Code, Name) values ('HB', 'Half board');
insert into HotelRoom (Hotel, Code, VisiblePL, VisibleXML) values ('ABC1', 'DBL', 'Y', 1);
insert into HotelBoard (Hotel, Code, VisiblePL, VisibleXML) values ('ABC1', 'HB', null, null);
insert into HotelAccom (Hotel, Room, Code, MaxAdl, MaxChd) values ('ABC1', 'DBL', '2A', 3, 2);
insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult, ChdAgeG1) values
  (1, 'ABC1', 'DBL', '2A', 2, 0), (2, 'ABC1', 'DBL', '2A', 3, 0), (3, 'ABC1', 'DBL', '2A', 2, 1);
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, PasEBValid, PLSpoExists, FlightClass,
                         SaleSPONo)
  values (12345, 'HP1', 'DE', 'DE', 'OP1', '2030-01-01', '2030-12-31', '2030-05-01',
          '2030-10-31', 'Y', 'Y', 0, 'ECO', 7);
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, Status) values
  (12345, 1, 'ABC1', 'DBL', '2A', 'HB', 2, 'EUR', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SalePrice, SaleAdl,
                       SaleExtBed1, SaleChdG1, ChdG1Age1, ChdG1Age2, DepFlight) values
  (12345, 1, 1, '2030-03-15', 7, 1000.00, 480.00, 250.00, 120.00, 2.00, 11.99, 'XQ100'),
  (12345, 1, 2, '2031-03-15', 7, 1000.00, 480.00, 250.00, 120.00, 2.00, 11.99, 'XQ100');
