-- After earlybooking.sql: period 11 covers check-ins up to 2030-02-17 and only the nights up to
-- then (CinAccom 1); period 12 of the same rule (whose hotel row names board HB, not tested)
-- gives 5 % from 2030-02-18. The stay of 2030-02-14 to the last night 2030-02-20 takes 10 % for 4
-- nights and 5 % for 3:
--   501 base 900: 1000.00 - (900 x 10 x 4 + 900 x 5 x 3) / 700 = 929.29, adults 464.64;
--   502 base 999: 1300.00 - (999 x 10 x 4 + 999 x 5 x 3) / 700 = 1221.51, adults 469.81.
update PasEBPer set ResEndDate = '2030-02-17', CinAccom = 1 where RecID = 11;
insert into PasEBPer (RecID, PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, MinDay,
                      MaxDay, DoW, PasEBPer, CinAccom) values
  (12, 1, '2030-01-01', '2030-01-31', '2030-02-18', '2030-03-31', null, null, '1111111', 5, 1);
