-- On top of base.sql: early booking. Rule 5 of market DE and operator OP1 for HP1, 7.5 % for
-- check-ins 2030-01-01 to 2031-12-31, on sale today. Services of line 1 that early booking is
-- paid on: the hotel (step 1, HOTEL, paid) at 300.00 per adult and the extra service INS/I1
-- (paid) at 33.60 per adult, which stands for both extra beds too; a transfer on a step that is
-- not paid (TRANSFER, step 2) at 999.00 does not count. The base is whole units:
--   1 adult: 333.60 -> 333; 333 x 7.5 % = 24.975 -> 1000.00 - 24.975 = 975.03
--   12 adults: 333.60 + 33.60 + 33.60 = 400.80 -> 400; 30.00 -> 1470.00
--   1 adult and a child: 333.60 + the child's extra 50.00 = 383.60 -> 383; 28.725 -> 1121.28
insert into PasEB (RecID, Market, OwnerMarket, Operator, OwnerOperator, HolPack, CrtDate) values
  (5, 'DE', 'DE', 'OP1', 'OP1', 'HP1', '2029-12-01');
insert into PasEBHot (PasEBID, Hotel, Room, Board) values (5, 'ABC1', null, null);
insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, MinDay,
                      MaxDay, DoW, PasEBPer, CinAccom) values
  (51, 5, '2029-11-01', '2030-03-31', '2030-01-01', '2031-12-31', null, null, '1111111', 7.5, 0);
insert into CatPackPlan (CatPackID, StepNo, Service, PayPasEB) values
  (12345, 1, 'HOTEL', 1), (12345, 2, 'TRANSFER', 0);
insert into CatService (CatPackID, RecNo, StepNo, ServiceType, Service, DA, SaleAdl) values
  (12345, 1, 1, 'HOTEL', 'ABC1', 0, 300.00), (12345, 2, 2, 'TRANSFER', 'TR1', 0, 999.00);
insert into CatServiceNdx (CatPackID, ServiceRecNo, CatPricePID) values
  (12345, 1, 1), (12345, 2, 1);
insert into CatServiceExt (CatPackID, RecNo, ServiceType, Code, SaleAdl) values
  (12345, 1, 'INS', 'I1', 33.60);
insert into CatServiceExtNdx (CatPackID, ServiceExtRecNo, CatPricePID) values (12345, 1, 1);
insert into CatPackExtSer (CatPackID, ServiceType, Code, PayPasEB) values (12345, 'INS', 'I1', 1);
