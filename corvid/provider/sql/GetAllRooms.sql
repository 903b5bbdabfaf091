-- The distinct rooms that the hotels of a city and town offer (every hotel when City is null).
select * from (
select r.RecID as "RecId", r.Code as "Code",
       coalesce(dbo.FindLocalName(r.NameID, cast(:Market as varchar)), r.Name) as "Name",
       r.Name as "OriginalName", coalesce(r.DispNo, 999) as "DispNo"
from Room r
where exists (select 1 from HotelRoom hr
              join Hotel h on h.Code = hr.Hotel
              left join Location l on l.RecID = h.Location
              where hr.Code = r.Code
                and (cast(:City as integer) is null
                     or (l.City = cast(:City as integer) and l.Town = cast(:Town as integer))))
  ) x
order by "DispNo", "Name" collate "C"
