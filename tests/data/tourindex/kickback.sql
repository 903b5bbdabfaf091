-- On top of base.sql: hotel kick-backs of season 1 (market DE, net prices for DBL/2A/HB all
-- summer). Four lines of 7 nights for 2 adults at 100.00, hotel share 80.00 per adult (base of
-- an early-booking percentage 160); a 10 % early-booking rule for check-ins from 2030-06-15.
-- Rates: EUR 1, USD 0.80.
--   2030-06-01: offers 21 (any room, 10 %) and 22 (room DBL) fit; 22 ranks first: 2.00 USD
--     per person and night = 1.60 EUR x 2 x 7 = 22.40 -> 177.60
--   2030-06-08: offer 23 (5.00 GBP per person): no rate, no kick-back -> 200.00. Offer 26
--     (room DBL) is of a season of market AT, offer 27 (room DBL, board HB) has no net price:
--     neither applies.
--   2030-06-15: offer 24 (10 %) excludes early booking (EBOpt 1) and the row has a percentage:
--     no kick-back; 160 x 10 / 100 = 16 -> 184.00
--   2030-06-22: offer 25 (10 %): 10 % of 2 x 80 = 16.00 -> 184.00; the percentage applies to
--     160 - 16 = 144: 14.40 -> 169.60
update CatalogPack set PasEBValid = 'Y';
update CatPriceP set HotSaleAdl = 80;
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl, HotSaleAdl) values
  (12345, 1, 2, '2030-06-08', 7, 100, 80), (12345, 1, 3, '2030-06-15', 7, 100, 80),
  (12345, 1, 4, '2030-06-22', 7, 100, 80);
insert into CurRate (Market, Cur, RateDate, Rate) values
  ('', 'EUR', '2030-01-01', 1), ('', 'USD', '2030-01-01', 0.8);
insert into HotelSeason (RecID, Hotel, Market) values (1, 'ABC1', 'DE'), (2, 'ABC1', 'AT'),
  (3, 'ABC1', 'DE');
insert into HotelNetPrice (SeasonID, Hotel, Room, Accom, Board, BegDate, EndDate) values
  (1, 'ABC1', 'DBL', '2A', 'HB', '2030-05-01', '2030-10-31'),
  (2, 'ABC1', 'DBL', '2A', 'HB', '2030-05-01', '2030-10-31');
insert into HotelFeed (RecID, Hotel, Status, ForSale, SaleBegDate, SaleEndDate, BegDate, EndDate,
                       AccomDays, MinDay, MaxDay, Room, Board, SeasonID, CrtDate, PriceType,
                       CalcType, AdlPrice, SupPer, EBOpt, Cur) values
  (21, 'ABC1', 1, 1, '2030-01-01', '2030-12-31', '2030-06-01', '2030-06-07', '1111111', 1, 14,
   null, null, 1, '2029-12-01', 0, 0, null, 10, 0, 'EUR'),
  (22, 'ABC1', 1, 1, '2030-01-01', '2030-12-31', '2030-06-01', '2030-06-07', '1111111', 1, 14,
   'DBL', null, 1, '2029-11-01', 1, 1, 2, null, 0, 'USD'),
  (23, 'ABC1', 1, 1, '2030-01-01', '2030-12-31', '2030-06-08', '2030-06-14', '1111111', 1, 14,
   '', '', 1, '2029-12-01', 1, 0, 5, null, 0, 'GBP'),
  (26, 'ABC1', 1, 1, '2030-01-01', '2030-12-31', '2030-06-08', '2030-06-14', '1111111', 1, 14,
   'DBL', null, 2, '2029-12-01', 0, 0, null, 50, 0, 'EUR'),
  (27, 'ABC1', 1, 1, '2030-01-01', '2030-12-31', '2030-06-08', '2030-06-14', '1111111', 1, 14,
   'DBL', 'HB', 3, '2029-12-01', 0, 0, null, 50, 0, 'EUR'),
  (24, 'ABC1', 1, 1, '2030-01-01', '2030-12-31', '2030-06-15', '2030-06-21', '1111111', 1, 14,
   null, null, 1, '2029-12-01', 0, 0, null, 10, 1, 'EUR'),
  (25, 'ABC1', 1, 1, '2030-01-01', '2030-12-31', '2030-06-22', '2030-06-28', '1111111', 1, 14,
   null, null, 1, '2029-12-01', 0, 0, null, 10, 0, 'EUR');
insert into PasEB (RecID, Market, OwnerMarket, Operator, OwnerOperator, HolPack, CrtDate) values
  (5, 'DE', 'DE', 'OP1', 'OP1', 'HP1', '2029-12-01');
insert into PasEBHot (PasEBID, Hotel, Room, Board) values (5, 'ABC1', null, null);
insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, MinDay,
                      MaxDay, DoW, PasEBPer, CinAccom) values
  (51, 5, '2029-11-01', '2030-06-30', '2030-06-15', '2030-10-31', 1, 21, '1111111', 10, 0);
