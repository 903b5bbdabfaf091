-- On top of base.sql: early-booking lines that cover only the nights up to their ResEndDate
-- (CinAccom 1). Line 51 (rule 5, any room and board): check-ins 2030-05-01 to 2030-06-04,
-- 10 %; line 61 (rule 6, board HB only): check-ins 2030-06-05 to 2030-10-31, 5 %. Both sold
-- since 2029-11-01, 1 to 21 nights, every day. Adults at 500.00, hotel share 350.00, so the base
-- of the percentages is 700 for 2 adults. Check-in 2030-06-01, 7 nights: the last night is
-- 2030-06-07, the first line covers 06-01 to 06-04 (4 nights).
--   HB (header 1): 10 % on 4 of 7 nights and 5 % (line 61 starts on 06-05) on the other 3:
--     700 x 10 x 4 / 7 / 100 + 700 x 5 x 3 / 7 / 100 = 40 + 15 = 55 -> 1000 - 55 = 945.00
--   BB (header 2): line 61 is not for BB, no second percentage: 1000 - 40 = 960.00
update CatalogPack set PasEBValid = 'Y';
update CatPriceP set SaleAdl = 500, HotSaleAdl = 350;
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, Status) values
  (12345, 2, 'ABC1', 'DBL', '2A', 'BB', 2, 'EUR', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl, HotSaleAdl) values
  (12345, 2, 2, '2030-06-01', 7, 500, 350);
insert into Board (Code, Name) values ('BB', 'Bed & breakfast');
insert into HotelBoard (Hotel, Code, VisiblePL, VisibleXML) values ('ABC1', 'BB', 'Y', 1);
insert into PasEB (RecID, Market, OwnerMarket, Operator, OwnerOperator, HolPack, CrtDate) values
  (5, 'DE', 'DE', 'OP1', 'OP1', 'HP1', '2029-12-01'),
  (6, 'DE', 'DE', 'OP1', 'OP1', 'HP1', '2029-12-01');
insert into PasEBHot (PasEBID, Hotel, Room, Board) values (5, 'ABC1', null, null),
  (6, 'ABC1', null, 'HB');
insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, MinDay,
                      MaxDay, DoW, PasEBPer, CinAccom) values
  (51, 5, '2029-11-01', '2030-03-31', '2030-05-01', '2030-06-04', 1, 21, '1111111', 10, 1),
  (61, 6, '2029-11-01', '2030-03-31', '2030-06-05', '2030-10-31', 1, 21, '1111111', 5, 1);
