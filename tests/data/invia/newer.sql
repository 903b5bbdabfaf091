-- Package 1002 of the same holiday package, hotel and market prices the line's room,
-- accommodation, board, check-in and stay again at 1100.00 (line 21) and departs from Istanbul
-- (31, Turkey); package 1001 gains a second line (12, check-in 2030-02-21) that 1002 does not
-- price, and departs from Moscow (41, Russia 4). Only 1002's line 21 and 1001's line 12 stay; the
-- reference cities and countries are those of 1002, the highest price list, and of the hotel.
insert into Location (RecID, Code, Name, NameID, ParentID, LocType) values
  (4, 'RU', 'Russia', null, null, 1),
  (31, 'IST', 'Istanbul', null, 2, 3),
  (41, 'MOW', 'Moscow', null, 4, 3);
update CatalogPack set DepCity = 41 where RecID = 1001;
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, PackType, PasEBValid, PLSpoExists, FlightClass,
                         Category, DepCity)
  values (1002, 'PK01', 'RU', 'RU', 'OP1', '2030-01-01', '2030-12-31', '2030-02-01',
          '2030-03-31', 'Y', 'P', 'N', 0, 'ECO', 'PAU', 31);
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, ExtBed, Chd, SaleCur,
                       Status) values
  (1002, 1, 'ABC1', 'DBL', 'STD', 'AI', 2, 2, 1, 'EUR', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SalePrice, SaleAdl,
                       SaleExtBed1, SaleExtBed2, SaleChdG1, ChdG1Age1, ChdG1Age2) values
  (1002, 1, 21, '2030-02-14', 7, 1100.00, 550.00, 300.00, 200.00, 100.00, 2, 12),
  (1001, 1, 12, '2030-02-21', 7, 1000.00, 500.00, 300.00, 200.00, 100.00, 2, 12);
