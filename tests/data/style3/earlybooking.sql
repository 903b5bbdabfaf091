-- On top of base.sql: early booking. Two rules of market DE and operator OP1 for HP1, both on
-- sale today for check-ins 2030-01-01 to 2031-12-31: rule 5 (any room, 5 %, created later) and
-- rule 6 (room DBL, 10 %). The room comes first in the choice, so every row takes 10 %.
-- Services of the package: the hotel (step 2, HOTEL, early booking paid) on line 1 only, with
-- 400.00 per adult, 200.00 for the first extra bed, 100.00 per child of group 1; the flight
-- (step 1, FLIGHT, not paid) on both lines; the extra service TRF/T1 (paid) on line 1 with
-- 50.00 per adult (standing for the extra beds too), 20.00 per child of group 1.
--   Line 1, base of 2 adults: (400 + 50) x 2 = 900 -> 1000.00 - 90.00 = 910.00
--           3 adults: 900 + 200 + 50 = 1150 -> 1250.00 - 115.00 = 1135.00
--           2 adults and a child: 900 + 100 + 20 = 1020 -> 1120.00 - 102.00 = 1018.00
--   Line 2 has no paying service: 10.00 % shown, no discount.
insert into PasEB (RecID, Market, OwnerMarket, Operator, OwnerOperator, HolPack, CrtDate) values
  (5, 'DE', 'DE', 'OP1', 'OP1', 'HP1', '2029-12-01'),
  (6, 'DE', 'DE', 'OP1', 'OP1', 'HP1', '2029-10-01');
insert into PasEBHot (PasEBID, Hotel, Room, Board) values (5, 'ABC1', null, null),
  (6, 'ABC1', 'DBL', null);
insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, MinDay,
                      MaxDay, DoW, PasEBPer, CinAccom) values
  (51, 5, '2029-11-01', '2030-03-31', '2030-01-01', '2031-12-31', null, null, '1111111', 5, 0),
  (61, 6, '2029-11-01', '2030-03-31', '2030-01-01', '2031-12-31', null, null, '1111111', 10, 0);
insert into CatPackPlan (CatPackID, StepNo, Service, PayPasEB) values
  (12345, 1, 'FLIGHT', 0), (12345, 2, 'HOTEL', 1);
insert into CatService (CatPackID, RecNo, StepNo, ServiceType, Service, DA, SaleAdl, SaleExtBed1,
                        SaleChdG1) values
  (12345, 1, 2, 'HOTEL', 'ABC1', 0, 400.00, 200.00, 100.00),
  (12345, 2, 1, 'FLIGHT', 'XQ100', 0, 300.00, 300.00, 150.00);
insert into CatServiceNdx (CatPackID, ServiceRecNo, CatPricePID) values
  (12345, 1, 1), (12345, 2, 1), (12345, 2, 2);
insert into CatServiceExt (CatPackID, RecNo, ServiceType, Code, SaleAdl, SaleChdG1) values
  (12345, 1, 'TRF', 'T1', 50.00, 20.00);
insert into CatServiceExtNdx (CatPackID, ServiceExtRecNo, CatPricePID) values (12345, 1, 1);
insert into CatPackExtSer (CatPackID, ServiceType, Code, PayPasEB) values (12345, 'TRF', 'T1', 1);
