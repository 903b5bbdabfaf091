-- Early booking by nights: rule 1 of RU and OP1 for ABC1 has two periods that cover only the
-- nights up to their ends (CinAccom 1): 10 % for check-ins 2030-02-01 to 2030-02-16 (check-in
-- + 2) and 5 % from 2030-02-17. The stay of 2030-02-14, 7 nights, takes 10 % for 3 nights and
-- 5 % for the other 4. Bases: 1000 (501), 1300 (502), 1100 (503), 1500 (504):
--   501 1000.00 - 1000 x (10 x 3 + 5 x 4) / 700 = 1000.00 - 71.428... = 928.57;
--   502 1300.00 - 92.857... = 1207.14; 503 1100.00 - 78.571... = 1021.43;
--   504 1500.00 - 107.142... = 1392.86.
update CatalogPack set PasEBValid = 'Y';
insert into PasEB (RecID, Market, OwnerMarket, Operator, OwnerOperator, HolPack, HolPackGrp,
                   CrtDate) values
  (1, 'RU', 'RU', 'OP1', 'OP1', '', null, '2029-12-01');
insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, MinDay,
                      MaxDay, DoW, PasEBPer, CinAccom) values
  (11, 1, '2030-01-01', '2030-01-31', '2030-02-01', '2030-02-16', null, null, '1111111', 10,
   1),
  (12, 1, '2030-01-01', '2030-01-31', '2030-02-17', '2030-03-31', null, null, '1111111', 5,
   1);
insert into PasEBHot (PasEBID, Hotel, Room, Board) values (1, 'ABC1', null, null);
