-- Special offers on two price lists of the group that price the same hotel, check-in, stay,
-- departure flight (FL1) and board (AI) in two rooms (1001 DBL, 1002 SGL); the offer values name
-- no room, so the two lists' keys differ only by the price list. 1001's offer gives 10 %, 1002's
-- 5 %; a newer offer of 1001 (30 %) is for board HB only and does not fit.
--   1001 501: adults 550.00, 2 x 550.00 = 1100.00; 502: + extra bed 330.00 = 1430.00;
--   503: + child 110.00 = 1210.00.
--   1002 601 (two adults): adults 420.00, 840.00.
update CatalogPack set PLSpoExists = 1 where RecID = 1001;
update CatPriceP set DepFlight = 'FL1';
insert into Room (Code, Name) values ('SGL', 'Single');
insert into HotelRoom (Hotel, Code, VisiblePL, VisibleXML) values ('ABC1', 'SGL', 'Y', 1);
insert into HotelAccom (Hotel, Room, Code, MaxAdl, MaxChd) values ('ABC1', 'SGL', 'STD', 2, 0);
insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult, ChdAgeG1) values
  (601, 'ABC1', 'SGL', 'STD', 2, 0);
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, PackType, PasEBValid, PLSpoExists, FlightClass,
                         Category)
  values (1002, 'PK01', 'RU', 'RU', 'OP1', '2030-01-01', '2030-12-31', '2030-02-01',
          '2030-03-31', 'Y', 'P', 'N', 1, 'ECO', 'PAU');
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, ExtBed, Chd, SaleCur,
                       Status) values
  (1002, 1, 'ABC1', 'SGL', 'STD', 'AI', 2, 0, 0, 'EUR', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SalePrice, SaleAdl,
                       SaleExtBed1, SaleExtBed2, DepFlight) values
  (1002, 1, 21, '2030-02-14', 7, 800.00, 400.00, 0, 0, 'FL1');
insert into CatPriceSPO (RecID, PriceListNo, HolPack, SaleBegDate, SaleEndDate, ResBegDate,
                         ResEndDate, ValDays, RegDate) values
  (1, 1001, 'PK01', '2030-01-01', '2030-12-31', '2030-02-01', '2030-03-31', '1111111',
   '2029-12-01'),
  (2, 1002, 'PK01', '2030-01-01', '2030-12-31', '2030-02-01', '2030-03-31', '1111111',
   '2029-12-01'),
  (3, 1001, 'PK01', '2030-01-01', '2030-12-31', '2030-02-01', '2030-03-31', '1111111',
   '2029-12-15');
insert into CatPriceSPOVal (RecID, SpoID, CheckIn1, CheckIn2, SpoPer, Board) values
  (1, 1, '2030-02-01', '2030-03-31', 10, null),
  (2, 2, '2030-02-01', '2030-03-31', 5, ''),
  (3, 3, '2030-02-01', '2030-03-31', 30, 'HB');
