-- The record id of the AirLine row of a code (the lowest when several share it).
select x.RecID as "RecID" from AirLine x where x.Code = cast(:Code as varchar) order by x.RecID limit 1
