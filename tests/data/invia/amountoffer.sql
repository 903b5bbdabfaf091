-- An amount offer of 1001: 20.00 per child of group 1, no percentage. Occupancy 505 has two
-- adults and two children of group 1; the amount counts once per child:
--   505: children (100.00 + 0 / 2) x 2 = 200.00 + 2 x 20.00 = 240.00, 1000.00 + 240.00 = 1240.00;
--   503: 100.00 + 20.00 = 120.00, 1120.00; 501 keeps 1000.00.
update CatalogPack set PLSpoExists = 1;
update CatPriceP set DepFlight = 'FL1';
insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult, ChdAgeG1) values
  (505, 'ABC1', 'DBL', 'STD', 2, 2);
insert into CatPriceSPO (RecID, PriceListNo, HolPack, SaleBegDate, SaleEndDate, ResBegDate,
                         ResEndDate, ValDays, RegDate) values
  (1, 1001, 'PK01', '2030-01-01', '2030-12-31', '2030-02-01', '2030-03-31', '1111111',
   '2029-12-01');
insert into CatPriceSPOVal (RecID, SpoID, CheckIn1, CheckIn2, SpoPer, AdlVal, ChdGrp1Val) values
  (1, 1, '2030-02-01', '2030-03-31', 0, 0, 20.00);
