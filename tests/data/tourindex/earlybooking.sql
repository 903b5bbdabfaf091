-- On top of base.sql: early booking allowed on the package; rule 5 of market DE and operator
-- OP1 for HP1 and hotel ABC1, line 51: sold 2029-11-01 to 2030-03-31 for check-ins 2030-05-01
-- to 2030-10-31, 7 nights or more, every day, 10 %, the whole stay (CinAccom 0).
-- The line sells an adult at 1200.00; its hotel part is 999.99 per adult.
--   occupancy 1 (2 adults): 2400.00; base of the percentage 2 x 999.99 = 1999.98, stored as
--     1999; 1999 x 10 x 7 / 7 / 100 = 199.90 -> 2200.10
--   occupancy 2 (1 adult): 1200.00; base 999.99, stored as 999 (not 1000);
--     999 x 10 / 100 = 99.90 -> 1100.10
update CatalogPack set PasEBValid = 'Y';
update CatPriceP set SaleAdl = 1200, HotSaleAdl = 999.99;
insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult) values (2, 'ABC1', 'DBL', '2A', 1);
insert into PasEB (RecID, Market, OwnerMarket, Operator, OwnerOperator, HolPack, CrtDate) values
  (5, 'DE', 'DE', 'OP1', 'OP1', 'HP1', '2029-12-01');
insert into PasEBHot (PasEBID, Hotel, Room, Board) values (5, 'ABC1', null, null);
insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, MinDay,
                      MaxDay, DoW, PasEBPer, CinAccom) values
  (51, 5, '2029-11-01', '2030-03-31', '2030-05-01', '2030-10-31', 7, null, '1111111', 10, 0);
