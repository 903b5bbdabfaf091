-- Package 1002 of market DE prices the hotel on 2030-02-21 (line 21, as line 11). The hotel has
-- local names in RU and DE, so its reference comes once per name; the package category PAU is
-- "Pauschal" in DE (the group's market here) and has no RU name. A facility row of another hotel
-- puts the presentations' placeholder into each hotel reference.
insert into LocalName (NameID, Lang, Name) values
  (900, 'RU', 'Солнце'), (900, 'DE', 'Sonne'), (7001, 'DE', 'Pauschal');
update Hotel set NameID = 900;
insert into HotelFacility (Hotel, FacNo) values ('XYZ9', 1);
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, PackType, PasEBValid, PLSpoExists, FlightClass,
                         Category)
  values (1002, 'PK01', 'DE', 'DE', 'OP1', '2030-01-01', '2030-12-31', '2030-02-01',
          '2030-03-31', 'Y', 'P', 'N', 0, 'ECO', 'PAU');
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, ExtBed, Chd, SaleCur,
                       Status) values
  (1002, 1, 'ABC1', 'DBL', 'STD', 'AI', 2, 2, 1, 'EUR', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SalePrice, SaleAdl,
                       SaleExtBed1, SaleExtBed2, SaleChdG1, ChdG1Age1, ChdG1Age2) values
  (1002, 1, 21, '2030-02-21', 7, 1000.00, 500.00, 300.00, 200.00, 100.00, 2, 12);
