-- On top of base.sql: an early-booking discount of exactly half a cent. Check-in 2030-06-01,
-- 3 nights (the last night 2030-06-03); adults at 50.00 (2 adults: 100.00), hotel share 12.50,
-- so the base of the percentages is 25. Two lines that cover only the nights up to their
-- ResEndDate (CinAccom 1), sold since 2029-11-01, 1 to 21 nights, every day: line 71 (rule 7),
-- check-ins 2030-05-01 to 2030-06-01, 12.5 %; line 81 (rule 8), from 2030-06-02, 5 %.
--   25 x 12.5 x 1 / 3 / 100 + 25 x 5 x 2 / 3 / 100 = (312.5 + 250) / 300 = 1.875 exactly
--   100.00 - 1.875 = 98.125 -> 98.13
update CatalogPack set PasEBValid = 'Y';
update CatPriceP set Night = 3, SaleAdl = 50, HotSaleAdl = 12.5;
insert into PasEB (RecID, Market, OwnerMarket, Operator, OwnerOperator, HolPack, CrtDate) values
  (7, 'DE', 'DE', 'OP1', 'OP1', 'HP1', '2029-12-01'),
  (8, 'DE', 'DE', 'OP1', 'OP1', 'HP1', '2029-12-01');
insert into PasEBHot (PasEBID, Hotel, Room, Board) values (7, 'ABC1', null, null),
  (8, 'ABC1', null, null);
insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, MinDay,
                      MaxDay, DoW, PasEBPer, CinAccom) values
  (71, 7, '2029-11-01', '2030-03-31', '2030-05-01', '2030-06-01', 1, 21, '1111111', 12.5, 1),
  (81, 8, '2029-11-01', '2030-03-31', '2030-06-02', '2030-10-31', 1, 21, '1111111', 5, 1);
