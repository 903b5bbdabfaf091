-- The accommodations of a hotel (every hotel when Hotel is null), created or changed since
-- MinRecordDate.
select h.RecID as "HotelId", ha.Hotel as "Hotel", r.RecID as "RoomId", ha.Room as "Room",
       ra.RecID as "AccomId", ha.Code as "AccomCode",
       coalesce(dbo.FindLocalName(ra.NameID, cast(:Market as varchar)), ra.Name) as "Name",
       ra.Name as "OriginalName", ha.DispNo as "DispNo", ha.VisiblePL as "VisiblePL",
       ha.StdAdl as "StdAdl", ha.MinAdl as "MinAdl", ha.MaxAdl as "MaxAdl", ha.MaxChd as "MaxChd",
       ha.MaxPax as "MaxPax", ha.CrtDate as "CrtDate", ha.ChgDate as "ChgDate"
from HotelAccom ha
join Hotel h on h.Code = ha.Hotel
left join Room r on r.Code = ha.Room
left join RoomAccom ra on ra.Code = ha.Code
where (cast(:Hotel as varchar) is null or ha.Hotel = cast(:Hotel as varchar))
  and (cast(:MinRecordDate as timestamp) is null or ha.CrtDate >= cast(:MinRecordDate as timestamp)
       or ha.ChgDate >= cast(:MinRecordDate as timestamp))
order by h.RecID, ha.Room collate "C", ha.Code collate "C"
