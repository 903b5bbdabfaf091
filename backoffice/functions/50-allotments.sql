-- The hotel-allotment cache.

-- Rebuilds the cache rows (CacheHotelAllot: one per season) of hotel p_Hotel, or of every hotel
-- for '' or NULL, and clears the hotels' Rebuild flags. The hotels are locked first, one
-- transaction advisory lock per hotel in code order, so that calls at the same time (the daily
-- run for all and the minute's run for one) neither deadlock nor write a hotel's rows twice.
create or replace function dbo.usp_PrepareCacheHotelAllotments(p_Hotel text) returns void
language plpgsql as $$
declare
  v_Hotels text[];
  v_Hotel text;
begin
  perform demo.LogCall('usp_PrepareCacheHotelAllotments', jsonb_build_array(p_Hotel));
  select coalesce(array_agg(c.Code order by c.Code collate "C"), '{}') into v_Hotels
  from (select Code from Hotel union select Hotel from CacheAllotHotel where Hotel is not null
        union select Hotel from HotelSeason where Hotel is not null) c
  where coalesce(p_Hotel, '') = '' or c.Code = p_Hotel;
  foreach v_Hotel in array v_Hotels loop
    perform pg_advisory_xact_lock(1347175011, hashtext(v_Hotel));
  end loop;
  delete from CacheHotelAllot where Hotel = any (v_Hotels);
  insert into CacheHotelAllot (Hotel, SeasonID, Market)
  select s.Hotel, s.RecID, s.Market from HotelSeason s where s.Hotel = any (v_Hotels);
  update CacheAllotHotel set Rebuild = 0 where Hotel = any (v_Hotels) and Rebuild is distinct from 0;
end
$$;
