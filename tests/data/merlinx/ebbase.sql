-- On top of earlybooking.sql: an early-booking base (dbo.ufn_GetEBAmountPL) of 999.99 for every
-- occupancy. The demo's working cannot give it (two adults at one price always make even
-- cents), so a stand-in returns it; the template keeps the base in whole units (999) before the
-- 10 % come off, 99.90 from every price:
--   501 1000.00 - 99.90 = 900.10; 502 1300.00 - 99.90 = 1200.10;
--   503 1100.00 - 99.90 = 1000.10; 504 1500.00 - 99.90 = 1400.10.
do $do$
begin
  execute format('create or replace function dbo.ufn_GetEBAmountPL(%s) returns numeric '
                 'language sql stable as %L',
                 pg_get_function_arguments('dbo.ufn_GetEBAmountPL'::regproc), 'select 999.99');
end
$do$;
