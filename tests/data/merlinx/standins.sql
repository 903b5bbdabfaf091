-- Recording stand-ins for the back-office functions MerlinQry calls: each keeps its signature,
-- writes its arguments as passed to demo.CallLog (a JSON array) and returns a fixed value.
do $do$
declare
  f record;
begin
  for f in
    select p.oid, p.pronargs, p.proretset, s.Routine, s.Result
    from (values
      ('DateOnly', $$timestamp '2030-01-15'$$),
      ('ufn_GetLocationName', $$'Town'::text$$),
      ('FindLocalName', $$null::text$$),
      ('IfZero', $$1::numeric$$),
      ('GetCountry', $$2$$),
      ('HotChdCalc', $$0::numeric, 0::numeric, 0::numeric, 0::numeric$$),
      ('ufn_GetEBAmountPL', $$1000::numeric$$),
      ('PLSpoValsForFlight', $$0::numeric, 0::numeric, 0::numeric, 0::numeric, 0::numeric,
                               0::numeric, 0::numeric, 0::numeric, 0::numeric, 1::smallint$$),
      ('PLSpoVals', $$0::numeric, 0::numeric, 0::numeric, 0::numeric, 0::numeric, 0::numeric,
                      0::numeric, 0::numeric, 0::numeric, 0::numeric, 1::smallint, 1::smallint$$),
      ('ufn_Exchange', $$1::numeric$$),
      ('Calc_HotKickBack_PS', $$5::numeric$$)) s (Routine, Result)
    join pg_proc p
      on p.proname = lower(s.Routine) and p.pronamespace = 'dbo'::regnamespace
  loop
    execute format(
      $f$create or replace function dbo.%I(%s) returns %s language plpgsql volatile as $b$
         begin
           perform demo.LogCall(%L, jsonb_build_array(%s));
           %s;
         end $b$$f$,
      lower(f.Routine), pg_get_function_arguments(f.oid), pg_get_function_result(f.oid),
      f.Routine, (select string_agg('$' || i, ', ') from generate_series(1, f.pronargs) i),
      case when f.proretset then 'return query select ' else 'return ' end || f.Result);
  end loop;
end
$do$;
-- Every function is called: an offer row of the hotel, so that the hotel offers are asked for.
insert into CatHotelSpo (CatPackID, SpoID, Hotel, Room, Accom, Board, CheckIn, Night, Adult)
  values (1001, 1, 'ABC1', 'DBL', 'STD', 'AI', '2030-02-14', 7, 2);
