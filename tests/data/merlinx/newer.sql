-- Package 1002 of the same hotel, holiday package, market and operator prices the same room,
-- accommodation, board, check-in and stay at 1100.00 (adults 550.00): only the newer package's
-- lines are priced (UKey 1002-1-11-...): 501 1100.00, 502 1100.00 + 300.00, 503 1100.00 +
-- 100.00, 504 1100.00 + 300.00 + 200.00.
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, PackType, PasEBValid, PLSpoExists, FlightClass)
  values (1002, 'PK01', 'RU', 'RU', 'OP1', '2030-01-01', '2030-12-31', '2030-02-01',
          '2030-03-31', 'Y', 'P', 'N', 0, 'ECO');
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, ExtBed, Chd, SaleCur,
                       Status) values
  (1002, 1, 'ABC1', 'DBL', 'STD', 'AI', 2, 2, 1, 'EUR', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SalePrice, SaleAdl,
                       SaleExtBed1, SaleExtBed2, SaleChdG1, ChdG1Age1, ChdG1Age2) values
  (1002, 1, 11, '2030-02-14', 7, 1100.00, 550.00, 300.00, 200.00, 100.00, 2, 12);
