-- On top of base.sql: child extras. The line prices an adult at 100.00 and a child of groups
-- 1 to 4 at 10.00, 20.00, 30.00 and 40.00; group ages 0.00-1.99, 2.00-5.99, 6.00-11.99 and
-- 12.00-0.00 (upper age 0: group 4 never gets an extra). Child rules of number 1:
--   A (any occupancy): the price of group g at position n is g*100 + n (ChdG2PriceN3 = 203)
--   B (2 adults, 1 child of group 1, 2 of group 2; ChdG1Out 'Y'): group 1 position 1 5.00,
--     group 2 positions 1 to 3 6.00, 7.00, 8.00
--   C (3 children of group 2, any adults): every price 900.00; its total of 3 children fits
--     no occupancy below
-- Occupancies and their prices by the hotel's ChdCalcSale (0: groups 1 to 4; 1: groups 4 to
-- 1; 2: no extras):
--   1: 1 adult, 3 of group 2, 2 of group 4 (rule A); base 100 + 3 x 20 + 2 x 40 = 240
--      0: group 2 at positions 1-3: 201 + 202 + 203 = 606; group 4 at 4-5: beyond the fourth
--         (and upper age 0): 0                                                   -> 846.00
--      1: group 4 at 1-2: upper age 0: 0; group 2 at 3-5: beyond the fourth: 0    -> 240.00
--   2: 1 adult, 1 of group 3, 2 of group 4 (rule A); base 100 + 30 + 80 = 210
--      0: group 3 at position 1: 301; group 4 at 2-3: 0                          -> 511.00
--      1: group 4 at 1-2: 0; group 3 at position 3: 303                          -> 513.00
--   3: 2 adults, 1 of group 1, 2 of group 2 (rule B, the most specific); base 200 + 10 + 40
--      = 250
--      0: group 1 at position 1: 5; group 2 at 2-3: 7 + 8 = 15                   -> 270.00
--      1: group 1 counts one child less (ChdG1Out): none; group 2 at 1-2: 6 + 7 = 13
--                                                                                 -> 263.00
--   ChdCalcSale 2: the base prices 240.00, 210.00, 250.00.
update CatPriceP set SaleChdG1 = 10, SaleChdG2 = 20, SaleChdG3 = 30, SaleChdG4 = 40,
                     ChdG1Age1 = 0, ChdG1Age2 = 1.99, ChdG2Age1 = 2, ChdG2Age2 = 5.99,
                     ChdG3Age1 = 6, ChdG3Age2 = 11.99, ChdG4Age1 = 12, ChdG4Age2 = 0,
                     HotelChdRecNo = 1;
update HotelAccom set MaxAdl = 2, MaxChd = 5;
delete from HotelAccomPax;
insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult, ChdAgeG1, ChdAgeG2, ChdAgeG3,
                           ChdAgeG4) values
  (1, 'ABC1', 'DBL', '2A', 1, 0, 3, 0, 2), (2, 'ABC1', 'DBL', '2A', 1, 0, 0, 1, 2),
  (3, 'ABC1', 'DBL', '2A', 2, 1, 2, 0, 0);
insert into CatHotelChd (CatPackID, RecNo, Adult, ChdAgeG1, ChdAgeG2, ChdAgeG3, ChdAgeG4,
                         ChdG1PriceN1, ChdG1PriceN2, ChdG1PriceN3, ChdG1PriceN4,
                         ChdG2PriceN1, ChdG2PriceN2, ChdG2PriceN3, ChdG2PriceN4,
                         ChdG3PriceN1, ChdG3PriceN2, ChdG3PriceN3, ChdG3PriceN4,
                         ChdG4PriceN1, ChdG4PriceN2, ChdG4PriceN3, ChdG4PriceN4, ChdG1Out) values
  (12345, 1, 0, 0, 0, 0, 0, 101, 102, 103, 104, 201, 202, 203, 204, 301, 302, 303, 304,
   401, 402, 403, 404, 'N'),
  (12345, 1, 2, 1, 2, 0, 0, 5, 0, 0, 0, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'Y'),
  (12345, 1, 0, 0, 3, 0, 0, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900,
   900, 900, 900, 900, 'N');
