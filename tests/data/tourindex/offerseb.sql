-- On top of base.sql: an offer that excludes early booking. A 10 % rule fits the stay; the
-- package's offer 44 (PasEBValid 0, value -10.00 per adult, departure flight XQ100) changes
-- the price to 2 x 90 = 180.00 and takes the early-booking percentage and base away, so the
-- price is not discounted and hasEB stays 0.
update CatalogPack set PasEBValid = 'Y', PLSpoExists = 1;
update CatPriceP set DepFlight = 'XQ100';
insert into CatPackPlan (CatPackID, StepNo, Service, PayPasEB) values
  (12345, 1, 'FLIGHT', 1), (12345, 2, 'HOTEL', 1);
insert into PasEB (RecID, Market, OwnerMarket, Operator, OwnerOperator, HolPack, CrtDate) values
  (5, 'DE', 'DE', 'OP1', 'OP1', 'HP1', '2029-12-01');
insert into PasEBHot (PasEBID, Hotel, Room, Board) values (5, 'ABC1', null, null);
insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, MinDay,
                      MaxDay, DoW, PasEBPer, CinAccom) values
  (51, 5, '2029-11-01', '2030-03-31', '2030-05-01', '2030-10-31', 1, 21, '1111111', 10, 0);
insert into CatPriceSPO (RecID, PriceListNo, HolPack, SaleBegDate, SaleEndDate, ResBegDate,
                         ResEndDate, ValDays, RegDate, PasEBValid) values
  (44, 12345, 'HP1', '2030-01-01', '2030-12-31', '2030-06-01', '2030-06-07', '1111111',
   '2029-12-01', 0);
insert into CatPriceSPOVal (RecID, SpoID, CheckIn1, CheckIn2, MinNight, MaxNight, SpoPer, AdlVal)
values (440, 44, '2030-06-01', '2030-06-30', 1, 14, 0, -10);
insert into CatPriceSPOSer (SpoID, SpoValID, ST, Service) values (44, 440, 1, 'XQ100');
