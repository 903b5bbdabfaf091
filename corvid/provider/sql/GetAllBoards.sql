-- The distinct boards that the hotels of a city and town offer (every hotel when City is null).
select b.RecID as "RecId", b.Code as "Code",
       coalesce(dbo.FindLocalName(b.NameID, cast(:Market as varchar)), b.Name) as "Name",
       b.Name as "OriginalName"
from Board b
where exists (select 1 from HotelBoard hb
              join Hotel h on h.Code = hb.Hotel
              left join Location l on l.RecID = h.Location
              where hb.Code = b.Code
                and (cast(:City as integer) is null
                     or (l.City = cast(:City as integer) and l.Town = cast(:Town as integer))))
order by b.Code collate "C"
