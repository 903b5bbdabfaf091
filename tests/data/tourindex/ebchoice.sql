-- On top of base.sql: two early-booking rules fit the stay (check-in 2030-06-01, 7 nights);
-- adults at 500.00, hotel share 350.00, base of the percentage 700 for 2 adults.
--   rule 7 for room DBL (line 71, 20 %, created 2029-11-01)
--   rule 8 for any room, its room NULL (line 81, 10 %, created 2029-12-01)
-- A NULL room counts as empty and sorts below DBL: rule 7 wins, 1000 - 700 x 20 / 100 = 860.00.
-- With LatestEB 1 the latest rule comes first: rule 8, 1000 - 70 = 930.00.
-- Rule 9 belongs to operator OP2, rule 10 to a package group that does not list HP1; both
-- would come before the others (room DBL, latest) and give 50 %.
update CatalogPack set PasEBValid = 'Y';
update CatPriceP set SaleAdl = 500, HotSaleAdl = 350;
insert into PasEB (RecID, Market, OwnerMarket, Operator, OwnerOperator, HolPack, HolPackGrp,
                   CrtDate) values
  (7, 'DE', 'DE', 'OP1', 'OP1', 'HP1', null, '2029-11-01'),
  (8, 'DE', 'DE', 'OP1', 'OP1', '', null, '2029-12-01'),
  (9, 'DE', 'DE', 'OP2', 'OP2', 'HP1', null, '2029-12-01'),
  (10, 'DE', 'DE', 'OP1', 'OP1', null, 'G2', '2029-12-01');
insert into GrpHolPackDet (GrpType, GrpCode, HolPack) values ('P', 'G2', 'HP9');
insert into PasEBHot (PasEBID, Hotel, Room, Board) values
  (7, 'ABC1', 'DBL', null), (8, 'ABC1', null, null), (9, 'ABC1', 'DBL', null),
  (10, 'ABC1', 'DBL', null);
insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, MinDay,
                      MaxDay, DoW, PasEBPer, CinAccom) values
  (71, 7, '2029-11-01', '2030-03-31', '2030-05-01', '2030-10-31', 1, 21, '1111111', 20, 0),
  (81, 8, '2029-11-01', '2030-03-31', '2030-05-01', '2030-10-31', 1, 21, '1111111', 10, 0),
  (91, 9, '2029-11-01', '2030-03-31', '2030-05-01', '2030-10-31', 1, 21, '1111111', 50, 0),
  (101, 10, '2029-11-01', '2030-03-31', '2030-05-01', '2030-10-31', 1, 21, '1111111', 50, 0);
