-- On top of base.sql: rules whose room (or hotel) is NULL and rules whose room is empty. Both
-- match any room; NULL ranks lowest, so in a descending ranking the empty code comes first, and
-- the later keys that would prefer the NULL rule never decide. Adults at 100.00, hotel share
-- 80.00 (base of an early-booking percentage 160); one line each on 2030-06-01, 06-08 and
-- 06-15, 7 nights.
--   2030-06-01, early booking (whole stay): rule 10 (room '', 5 %) before rule 9 (room NULL,
--     10 %, created later): 160 x 5 / 100 = 8 -> 200 - 8 = 192.00
--   2030-06-08, kick-back of season 1: offer 32 (room '', 5 %) before offer 31 (room NULL,
--     10 %, created later): 5 % of 2 x 80 = 8.00 -> 192.00
--   2030-06-15, special offer 51 (flight XQ100): value 510 (hotel condition with service '',
--     -10.00 per adult) before value 511 (service NULL, -20.00, the higher value id):
--     2 x 90 = 180.00
update CatalogPack set PasEBValid = 'Y', PLSpoExists = 1;
update CatPriceP set HotSaleAdl = 80;
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl, HotSaleAdl,
                       DepFlight) values
  (12345, 1, 2, '2030-06-08', 7, 100, 80, null), (12345, 1, 3, '2030-06-15', 7, 100, 80, 'XQ100');
insert into PasEB (RecID, Market, OwnerMarket, Operator, OwnerOperator, HolPack, CrtDate) values
  (9, 'DE', 'DE', 'OP1', 'OP1', 'HP1', '2029-12-15'),
  (10, 'DE', 'DE', 'OP1', 'OP1', 'HP1', '2029-12-01');
insert into PasEBHot (PasEBID, Hotel, Room, Board) values (9, 'ABC1', null, 'HB'),
  (10, 'ABC1', '', 'HB');
insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, MinDay,
                      MaxDay, DoW, PasEBPer, CinAccom) values
  (91, 9, '2029-11-01', '2030-03-31', '2030-06-01', '2030-06-07', 1, 21, '1111111', 10, 0),
  (101, 10, '2029-11-01', '2030-03-31', '2030-06-01', '2030-06-07', 1, 21, '1111111', 5, 0);
insert into HotelSeason (RecID, Hotel, Market) values (1, 'ABC1', 'DE');
insert into HotelNetPrice (SeasonID, Hotel, Room, Accom, Board, BegDate, EndDate) values
  (1, 'ABC1', 'DBL', '2A', 'HB', '2030-05-01', '2030-10-31');
insert into HotelFeed (RecID, Hotel, Status, ForSale, SaleBegDate, SaleEndDate, BegDate, EndDate,
                       AccomDays, MinDay, MaxDay, Room, Board, SeasonID, CrtDate, PriceType,
                       CalcType, AdlPrice, SupPer, EBOpt, Cur) values
  (31, 'ABC1', 1, 1, '2030-01-01', '2030-12-31', '2030-06-08', '2030-06-14', '1111111', 1, 14,
   null, 'HB', 1, '2029-12-15', 0, 0, null, 10, 0, 'EUR'),
  (32, 'ABC1', 1, 1, '2030-01-01', '2030-12-31', '2030-06-08', '2030-06-14', '1111111', 1, 14,
   '', 'HB', 1, '2029-12-01', 0, 0, null, 5, 0, 'EUR');
insert into CatPriceSPO (RecID, PriceListNo, HolPack, SaleBegDate, SaleEndDate, ResBegDate,
                         ResEndDate, ValDays, Agency, RegDate, PasEBValid) values
  (51, 12345, 'HP1', '2030-01-01', '2030-12-31', '2030-06-15', '2030-06-21', '1111111', null,
   '2029-12-01', 1);
insert into CatPriceSPOVal (RecID, SpoID, CheckIn1, CheckIn2, MinNight, MaxNight, SpoPer, AdlVal,
                            ExtB1Val) values
  (510, 51, '2030-06-15', '2030-06-21', 1, 14, 0, -10, 0),
  (511, 51, '2030-06-15', '2030-06-21', 1, 14, 0, -20, 0);
insert into CatPriceSPOSer (SpoID, SpoValID, ST, Service) values (51, 510, 0, ''),
  (51, 511, 0, null);
