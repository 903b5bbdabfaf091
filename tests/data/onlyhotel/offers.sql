-- On top of base.sql and earlybooking.sql: special offers without a percentage. The package has
-- offers; offer 1 (this package, on sale, for check-ins in 2030) excludes early booking
-- (PasEBValid 0) and has value 11 of -10 % (not taken by this list); its hotel offer for the
-- one-adult occupancy of line 1 is -15.00 per adult.
--   1 adult: 400.00 - 15.00 = 385.00 per adult; the price is the adult price for the base bed:
--     385.00; the offer excludes early booking, so no discount.
--   12 adults and the child: no offer value, they keep their discounted prices (1470.00,
--     1121.28).
update CatalogPack set PLSpoExists = 1;
insert into CatPriceSPO (RecID, PriceListNo, HolPack, SaleBegDate, SaleEndDate, ResBegDate,
                         ResEndDate, ValDays, RegDate, PasEBValid) values
  (1, 12345, 'HP1', '2030-01-01', '2030-12-31', '2030-01-01', '2030-12-31', '1111111',
   '2029-12-01', 0);
insert into CatPriceSPOVal (RecID, SpoID, Room, Accom, CheckIn1, CheckIn2, SpoPer, AdlVal) values
  (11, 1, '', '', '2030-01-01', '2030-12-31', -10, 0);
insert into CatHotelSpo (CatPackID, SpoID, Hotel, Room, Accom, Board, CheckIn, Night, Adult,
                         ChdAgeG1, ChdAgeG2, ChdAgeG3, ChdAgeG4, CreateDate, Adl) values
  (12345, 1, 'ABC1', 'DBL', '2A', 'HB', '2030-06-01', 7, 1, 0, 0, 0, 0, '2030-01-01', -15.00);
