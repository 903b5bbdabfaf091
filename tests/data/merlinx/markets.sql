-- Package 2001 sells the hotel and holiday package in market UA (operator OP1) for check-in
-- 2030-02-21, 7 nights, at 900.00 (adults 450.00, extra beds 250.00 and 150.00, children of
-- group 1 (2 to 12) 80.00). The group's market and operator do not narrow the lines: the
-- document holds a PriceList of RU (as the base) and then one of UA: 501 900.00, 502 1150.00,
-- 503 980.00, 504 1300.00.
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, PackType, PasEBValid, PLSpoExists, FlightClass)
  values (2001, 'PK01', 'UA', 'UA', 'OP1', '2030-01-01', '2030-12-31', '2030-02-01',
          '2030-03-31', 'Y', 'P', 'N', 0, 'ECO');
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, ExtBed, Chd, SaleCur,
                       Status) values
  (2001, 1, 'ABC1', 'DBL', 'STD', 'AI', 2, 2, 1, 'EUR', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SalePrice, SaleAdl,
                       SaleExtBed1, SaleExtBed2, SaleChdG1, ChdG1Age1, ChdG1Age2) values
  (2001, 1, 21, '2030-02-21', 7, 900.00, 450.00, 250.00, 150.00, 80.00, 2, 12);
