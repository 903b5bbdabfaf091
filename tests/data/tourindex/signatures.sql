-- On top of base.sql: the rules that the change signatures of package 12345 and hotel ABC1
-- describe. A second price line (check-in 2030-09-30) makes the stay window 2030-06-01 to
-- 2030-09-30; a header with Status NULL counts as active here.
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, Status) values
  (12345, 2, 'ABC1', 'DBL', '2A', 'HB', 2, 'EUR', null);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl) values
  (12345, 2, 2, '2030-09-30', 7, 100.00);

-- Hotel offers: 17 counts (its NULL room is an empty field, its NULL MinDay and MaxDay 0 and
-- 999); 18 is not for sale; 19 begins after the window; 20 ended its sale yesterday.
insert into HotelFeed (RecID, Hotel, Status, ForSale, SaleBegDate, SaleEndDate, BegDate, EndDate,
                       AccomDays, MinDay, MaxDay, Room, Board, SupPer) values
  (17, 'ABC1', 1, 1, '2030-01-01', '2030-12-31', '2030-06-01', '2030-09-30', '1111111', null,
   null, null, 'HB', 12.5),
  (18, 'ABC1', 1, 0, '2030-01-01', '2030-12-31', '2030-06-01', '2030-09-30', '1111111', 1, 14,
   'DBL', 'HB', 10),
  (19, 'ABC1', 1, 1, '2030-01-01', '2030-12-31', '2030-10-01', '2030-10-31', '1111111', 1, 14,
   'DBL', 'HB', 10),
  (20, 'ABC1', 1, 1, '2029-01-01', '2030-01-14', '2030-06-01', '2030-09-30', '1111111', 1, 14,
   'DBL', 'HB', 10);

-- Early booking: contract 5 of market DE (line 51 counts; line 52 is sold only from February);
-- contract 6 of market AT (the package's Market in the tests that change it).
insert into PasEB (RecID, Market, OwnerMarket, Operator, OwnerOperator, HolPack, CrtDate) values
  (5, 'DE', 'DE', 'OP1', 'OP1', 'HP1', '2029-12-01'),
  (6, 'AT', 'AT', 'OP1', 'OP1', 'HP1', '2029-12-01');
insert into PasEBHot (PasEBID, Hotel, Room, Board) values (5, 'ABC1', null, null),
  (6, 'ABC1', null, null);
insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, MinDay,
                      MaxDay, DoW, PasEBPer, CinAccom) values
  (51, 5, '2029-11-01', '2030-03-31', '2030-05-01', '2030-10-31', 7, null, '1111111', 10, 0),
  (52, 5, '2030-02-01', '2030-03-31', '2030-05-01', '2030-10-31', 7, 21, '1111111', 5, 0),
  (61, 6, '2029-11-01', '2030-03-31', '2030-05-01', '2030-10-31', 7, 21, '1111100', 7.5, 0);

-- Special offers of the package: 31 has a value and is linked to the hotel; 32 has neither.
insert into CatPriceSPO (RecID, PriceListNo, HolPack, SaleBegDate, SaleEndDate, ResBegDate,
                         ResEndDate, ValDays) values
  (31, 12345, 'HP1', '2030-01-01', '2030-06-30', '2030-06-01', '2030-08-31', '1111111'),
  (32, 12345, 'HP1', '2030-01-01', '2030-06-30', '2030-06-01', '2030-08-31', '0000011');
insert into CatPriceSPOVal (RecID, SpoID, CheckIn1, CheckIn2, SpoPer) values
  (310, 31, '2030-06-01', '2030-08-31', -10);
insert into CatHotelSpo (CatPackID, SpoID, Hotel, Room, Accom, Board, CheckIn, Night, Adult) values
  (12345, 31, 'ABC1', 'DBL', '2A', 'HB', '2030-06-01', 7, 2);
