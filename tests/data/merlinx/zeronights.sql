-- A second line of the base header, check-in 2030-02-15 for 0 nights at the base prices (record
-- 12), under the 10 % of earlybooking.sql: its stay has no nights to discount, so its prices
-- stay as they are (1000.00, 1300.00, 1100.00, 1500.00) with PasEBPer 10.00.
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SalePrice, SaleAdl,
                       SaleExtBed1, SaleExtBed2, SaleChdG1, ChdG1Age1, ChdG1Age2) values
  (1001, 1, 12, '2030-02-15', 0, 1000.00, 500.00, 300.00, 200.00, 100.00, 2, 12);
