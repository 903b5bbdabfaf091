-- The record id of the Flight row of a code (the lowest when several share it).
select x.RecID as "RecID" from Flight x where x.Code = cast(:Code as varchar) order by x.RecID limit 1
