-- On top of base.sql: special offers. The package has offers; offer 1 (HP1, this package, on
-- sale and for check-ins all of 2030-2031) has value 11: -10 % for any room, but only on flight
-- XQ300 (a flight condition). Line 2 has a blank departure flight; its outward flights are
-- XQ200 (step 2) and XQ300 (step 1), XQ999 (step 1) is the return: it takes XQ300 and so the
-- offer. Line 1 (XQ100) has none.
--   Line 2, -10 %: 432.00 per adult, 225.00 for the first extra bed, 108.00 for the child
--     2 adults: 2 x 432 = 864.00; 3 adults: 864 + 225 = 1089.00; with the child: 864 + 108
--     = 972.00 (the offer price is the adult price for the base beds).
--   Line 1 keeps 1000.00, 1250.00, 1120.00.
update CatalogPack set PLSpoExists = 1;
update CatPriceP set DepFlight = '  ' where RecNo = 2;
insert into CatPriceSPO (RecID, PriceListNo, HolPack, SaleBegDate, SaleEndDate, ResBegDate,
                         ResEndDate, ValDays, RegDate, PasEBValid) values
  (1, 12345, 'HP1', '2030-01-01', '2031-12-31', '2030-01-01', '2031-12-31', '1111111',
   '2029-12-01', 1);
insert into CatPriceSPOVal (RecID, SpoID, Room, Accom, CheckIn1, CheckIn2, SpoPer, AdlVal) values
  (11, 1, '', '', '2030-01-01', '2031-12-31', -10, 0);
insert into CatPriceSPOSer (SpoID, SpoValID, ST, Service) values (1, 11, 1, 'XQ300');
insert into CatService (CatPackID, RecNo, StepNo, ServiceType, Service, DA) values
  (12345, 11, 2, 'FLIGHT', 'XQ200', 0), (12345, 12, 1, 'FLIGHT', 'XQ300', 0),
  (12345, 13, 1, 'FLIGHT', 'XQ999', 1);
insert into CatServiceNdx (CatPackID, ServiceRecNo, CatPricePID) values
  (12345, 11, 2), (12345, 12, 2), (12345, 13, 2);
