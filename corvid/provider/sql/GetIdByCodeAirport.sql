-- The record id of the Airport row of a code (the lowest when several share it).
select x.RecID as "RecID" from Airport x where x.Code = cast(:Code as varchar) order by x.RecID limit 1
