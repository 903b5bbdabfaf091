-- On top of earlybooking.sql: an early-booking base (dbo.ufn_GetEBAmountPL) of 999.99 for every
-- occupancy. The demo's working cannot give it (two adults at one price always make even
-- cents), so a stand-in returns it; the template keeps the base in whole units (999) before the
-- 10 % come off, 99.90 from every price:
--   501 1000.00 - 99.90 = 900.10; 502 1300.00 - 99.90 = 1200.10;
--   503 1100.00 - 99.90 = 1000.10; 504 1500.00 - 99.90 = 1400.10.
create or replace function dbo.ufn_GetEBAmountPL(
  p_PriceListNo integer, p_ARecNo integer, p_PRecNo integer, p_HAPRecID integer, p_Adl integer,
  p_ChdG1Age1 numeric, p_ChdG1Age2 numeric, p_ChdG2Age1 numeric, p_ChdG2Age2 numeric,
  p_ChdG3Age1 numeric, p_ChdG3Age2 numeric, p_ChdG4Age1 numeric, p_ChdG4Age2 numeric,
  p_HotelChdRecNo integer, p_ChdCalcSale integer, p_HAdult integer,
  p_HChdAgeG1 integer, p_HChdAgeG2 integer, p_HChdAgeG3 integer, p_HChdAgeG4 integer,
  p_Option integer, p_ClientID text, p_HotChdPrice numeric) returns numeric
language sql stable as $$
  select 999.99
$$;
