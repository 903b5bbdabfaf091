-- The fixture the period template tests start from. The tests pin the clock at
-- 2024-05-15 10:15:30, so today is 2024-05-15.
--   Package 4711: holiday package HP1, operator OP1, market and target market DE, on sale all
--   of 2024, ready, hotel-only, no early booking (PasEBValid 'N').
--   Hotel ANT01: one active price header (record 1) with check-ins 2024-06-01, 06-20, 09-08 and
--   09-30; hotel offer 17 (for sale all of 2024, stays 06-01 to 09-30, 10 %).
--   Hotel ANT02: one active price header (record 2) with check-ins 2024-06-01 and 06-30.
insert into Hotel (RecID, Code, Name) values (1, 'ANT01', 'Antalya One'), (2, 'ANT02', 'Antalya Two');
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, PasEBValid, PackType, PLSpoExists)
  values (4711, 'HP1', 'DE', 'DE', 'OP1', '2024-01-01', '2024-12-31', '2024-06-01', '2024-09-30',
          'Y', 'N', 'H', 0);
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, Status) values
  (4711, 1, 'ANT01', 'DBL', '2A', 'HB', 2, 'EUR', 1),
  (4711, 2, 'ANT02', 'DBL', '2A', 'HB', 2, 'EUR', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl) values
  (4711, 1, 1, '2024-06-01', 7, 100.00),
  (4711, 1, 2, '2024-06-20', 7, 100.00),
  (4711, 1, 3, '2024-09-08', 7, 100.00),
  (4711, 1, 4, '2024-09-30', 7, 100.00),
  (4711, 2, 5, '2024-06-01', 7, 90.00),
  (4711, 2, 6, '2024-06-30', 7, 90.00);
insert into HotelFeed (RecID, Hotel, ForSale, SaleBegDate, SaleEndDate, BegDate, EndDate,
                       AccomDays, MinDay, MaxDay, Room, Board, SupPer) values
  (17, 'ANT01', 1, '2024-01-01', '2024-12-31', '2024-06-01', '2024-09-30', '1111111', null, null,
   null, null, 10);
