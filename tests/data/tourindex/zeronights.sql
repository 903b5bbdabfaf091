-- On top of base.sql: a 10 % early-booking rule for every stay (0 nights and more) and a second
-- line of 0 nights. Adults at 100.00; no hotel part, so the base is the sale price (200).
--   7 nights: 200 x 10 x 7 / 7 / 100 = 20 -> 180.00
--   0 nights: the share per night cannot be taken; the price stays 200.00
update CatalogPack set PasEBValid = 'Y';
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl) values
  (12345, 1, 2, '2030-06-01', 0, 100.00);
insert into PasEB (RecID, Market, OwnerMarket, Operator, OwnerOperator, HolPack, CrtDate) values
  (5, 'DE', 'DE', 'OP1', 'OP1', 'HP1', '2029-12-01');
insert into PasEBHot (PasEBID, Hotel, Room, Board) values (5, 'ABC1', null, null);
insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, MinDay,
                      MaxDay, DoW, PasEBPer, CinAccom) values
  (51, 5, '2029-11-01', '2030-03-31', '2030-05-01', '2030-10-31', 0, null, '1111111', 10, 0);
