-- Early booking: the package allows it, and rule 1 of RU and OP1 for PK01 gives 10 % to
-- check-ins 2030-02-01 to 2030-03-31 sold in January 2030 (all nights: CinAccom 0). Its hotel
-- row names board HB, which INVIA does not test (the line's board is AI). The hotel prices of
-- the line (adults 450.00, first extra bed 99.99) make the bases (dbo.ufn_GetEBAmountPL)
-- 900.00 (501), 999.99 (502), 1000.00 (503: 2 x 450.00 + the child 100.00) and 1199.99 (504:
-- + the second extra bed at its sale price 200.00), kept in whole units (999, 1199); the
-- adult price follows the price by the same ratio:
--   501 1000.00 - 90.00 = 910.00, adults 500.00 x 910.00 / 1000.00 = 455.00;
--   502 1300.00 - 99.90 = 1200.10, adults 500.00 x 1200.10 / 1300.00 = 461.58;
--   503 1100.00 - 100.00 = 1000.00, adults 454.55; 504 1500.00 - 119.90 = 1380.10, adults 460.03.
update CatalogPack set PasEBValid = 'Y';
update CatPriceP set HotSaleAdl = 450.00, HotSaleExtBed1 = 99.99;
insert into PasEB (RecID, Market, OwnerMarket, Operator, OwnerOperator, HolPack, HolPackGrp,
                   CrtDate) values
  (1, 'RU', 'RU', 'OP1', 'OP1', 'PK01', null, '2029-12-01');
insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, MinDay,
                      MaxDay, DoW, PasEBPer, CinAccom) values
  (11, 1, '2030-01-01', '2030-01-31', '2030-02-01', '2030-03-31', null, null, '1111111', 10,
   0);
insert into PasEBHot (PasEBID, Hotel, Room, Board) values (1, 'ABC1', '', 'HB');
