-- The hotels marked for an allotment-cache rebuild, each once, in code order.
select distinct Hotel collate "C" as "Hotel" from CacheAllotHotel where coalesce(Rebuild, 0) = 1 order by 1
