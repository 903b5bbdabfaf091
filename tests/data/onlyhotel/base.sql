-- The fixture every only-hotel test starts from (clock 2030-01-15 10:00:00, today 2030-01-15).
--   Package 12345: holiday package HP1, operator OP1, market DE, on sale all of 2030, package
--   period 2030-05-01 to 2030-10-31, early booking allowed (PasEBValid 'Y'), no special offers.
--   Hotel ABC1 "Sun & Sea" in Side (21) in Turkey (2), category 4*, child extras in group order
--   1 to 4.
--   Price header 1 (DBL, 2A, HB, 1 base bed, EUR) with line 1 (check-in 2030-06-01, 7 nights):
--   1000.00 for its base bed, 400.00 per adult, 300.00 for the first and 200.00 for the second
--   extra bed, 100.00 per child of group 1 (2.00-11.99), child rule 1; no departure flight.
--   Room DBL is hidden from XML (VisibleXML 0), board HB from price lists (VisiblePL 'N'); the
--   accommodation has no adult limit (MaxAdl NULL).
--   Child rule 1: 50.00 for the first child of group 1.
--   Occupancies: 1 (one adult), 2 (twelve adults), 3 (one adult and a child of group 1).
--   So: 1 adult 1000.00; 12 adults 1000.00 + 300.00 + 200.00 = 1500.00; 1 adult and a child
--   1000.00 + 100.00 + 50.00 = 1150.00.
insert into Location (RecID, Code, Name, NameID, ParentID, LocType) values
  (2, 'TR', 'Turkey', null, null, 1),
  (21, 'SID', 'Side', null, 2, 3);
insert into HotelCat (Code, Name) values ('4*', 'Four stars');
insert into Hotel (RecID, Code, Name, NameID, Location, Category, ChdCalcSale) values
  (1, 'ABC1', 'Sun & Sea', null, 21, '4*', 0);
insert into Room (Code, Name) values ('DBL', 'Double');
insert into RoomAccom (Code, Name) values ('2A', 'Two adults');
insert into Board (Code, Name) values ('HB', 'Half board');
insert into HotelRoom (Hotel, Code, VisiblePL, VisibleXML) values ('ABC1', 'DBL', 'Y', 0);
insert into HotelBoard (Hotel, Code, VisiblePL, VisibleXML) values ('ABC1', 'HB', 'N', null);
insert into HotelAccom (Hotel, Room, Code, MaxAdl, MaxChd) values ('ABC1', 'DBL', '2A', null, 2);
insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult, ChdAgeG1) values
  (1, 'ABC1', 'DBL', '2A', 1, 0), (2, 'ABC1', 'DBL', '2A', 12, 0), (3, 'ABC1', 'DBL', '2A', 1, 1);
insert into CatHotelChd (CatPackID, RecNo, Adult, ChdAgeG1, ChdAgeG2, ChdAgeG3, ChdAgeG4,
                         ChdG1PriceN1) values (12345, 1, 0, 0, 0, 0, 0, 50.00);
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, PasEBValid, PLSpoExists, PackType)
  values (12345, 'HP1', 'DE', 'DE', 'OP1', '2030-01-01', '2030-12-31', '2030-05-01',
          '2030-10-31', 'Y', 'Y', 0, 'O');
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, Status) values
  (12345, 1, 'ABC1', 'DBL', '2A', 'HB', 1, 'EUR', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SalePrice, SaleAdl,
                       SaleExtBed1, SaleExtBed2, SaleChdG1, ChdG1Age1, ChdG1Age2,
                       HotelChdRecNo) values
  (12345, 1, 1, '2030-06-01', 7, 1000.00, 400.00, 300.00, 200.00, 100.00, 2.00, 11.99, 1);
