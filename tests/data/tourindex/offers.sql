-- On top of base.sql: special offers (the package has them). Adults at 100.00, first extra
-- adult at 80.00 (line 3: 0.00); occupancies 1 (2 adults) and 2 (3 adults).
--   line 1, 2030-06-01, flight XQ100: offer 41 (value 410: -10.00 per adult, -5.00 for the
--     first extra bed, no percentage): adults at 90.00, extra bed 75.00
--       2 adults 180.00; 3 adults 180 + 75 = 255.00
--   line 3, 2030-06-15, flight XQ100: offers 41 and 42 hold the date; 42 is registered later
--     and wins (value 420: -10 %): adults at 90.00, the extra bed of 0.00 stays 0.00 and is not
--     replaced by the adult price any more
--       2 adults 180.00; 3 adults 180.00
--   line 2, 2030-06-08, no departure flight: no package offer. The hotel offer 43 (CatHotelSpo
--     for 2 adults: -15.00 per adult) applies to 2 adults: 85.00 each
--       2 adults 170.00; 3 adults (no hotel offer, nothing changes) 2 x 100 + 80 = 280.00
-- Offer 45 would be better ranked for line 1 but names an agency; offer 46 is not for sale
-- any more; value 470 of offer 47 requires another hotel.
update CatalogPack set PLSpoExists = 1;
update CatPriceP set SaleExtBed1 = 80, DepFlight = 'XQ100';
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl, SaleExtBed1,
                       DepFlight) values
  (12345, 1, 2, '2030-06-08', 7, 100, 80, null),
  (12345, 1, 3, '2030-06-15', 7, 100, 0, 'XQ100');
insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult) values (2, 'ABC1', 'DBL', '2A', 3);
insert into CatPriceSPO (RecID, PriceListNo, HolPack, SaleBegDate, SaleEndDate, ResBegDate,
                         ResEndDate, ValDays, Agency, RegDate, PasEBValid) values
  (41, 12345, 'HP1', '2030-01-01', '2030-12-31', '2030-06-01', '2030-06-30', '1111111', null,
   '2029-12-01', 1),
  (42, 0, 'HP1', '2030-01-01', '2030-12-31', '2030-06-10', '2030-06-30', '1111111', '',
   '2029-12-15', 1),
  (43, 12345, 'HP1', '2030-01-01', '2030-12-31', '2030-06-01', '2030-06-30', '1111111', null,
   '2029-12-01', 1),
  (45, 12345, 'HP1', '2030-01-01', '2030-12-31', '2030-06-01', '2030-06-30', '1111111', 'AG1',
   '2030-01-10', 1),
  (46, 12345, 'HP1', '2029-01-01', '2030-01-14', '2030-06-01', '2030-06-30', '1111111', null,
   '2030-01-10', 1),
  (47, 12345, 'HP1', '2030-01-01', '2030-12-31', '2030-06-01', '2030-06-30', '1111111', null,
   '2030-01-10', 1);
insert into CatPriceSPOVal (RecID, SpoID, CheckIn1, CheckIn2, MinNight, MaxNight, SpoPer, AdlVal,
                            ExtB1Val) values
  (410, 41, '2030-06-01', '2030-06-30', 1, 14, 0, -10, -5),
  (420, 42, '2030-06-01', '2030-06-30', 1, 14, -10, 0, 0),
  (450, 45, '2030-06-01', '2030-06-30', 1, 14, 0, -50, 0),
  (460, 46, '2030-06-01', '2030-06-30', 1, 14, 0, -50, 0),
  (470, 47, '2030-06-01', '2030-06-30', 1, 14, 0, -50, 0);
insert into CatPriceSPOSer (SpoID, SpoValID, ST, Service) values (47, 470, 0, 'XYZ9');
insert into CatHotelSpo (CatPackID, SpoID, Hotel, Room, Accom, Board, CheckIn, Night, Adult,
                         ChdAgeG1, ChdAgeG2, ChdAgeG3, ChdAgeG4, CreateDate, ProcID, Adl) values
  (12345, 43, 'ABC1', 'DBL', '2A', 'HB', '2030-06-08', 7, 2, 0, 0, 0, 0, '2030-01-01', 1, -15);
