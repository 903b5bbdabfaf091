-- The presentation texts of a hotel (every hotel when HotelCode is null) in a market (every
-- market when Market is null), created or changed since MinRecordDate.
select p.RecID as "RecId", h.RecID as "HotelId", p.Hotel as "HotelCode", p.PresText as "PresText",
       case p.TextType when 'T' then 'Text' when 'R' then 'Rich Text' when 'H' then 'HTML'
                       else '' end as "TextType",
       p.TextCat as "TextCategory", p.MediaID as "MediaID", p.CrtDate as "CrtDate",
       p.ChgDate as "ChgDate"
from HotelPres p
join Hotel h on h.Code = p.Hotel
where (cast(:HotelCode as varchar) is null or p.Hotel = cast(:HotelCode as varchar))
  and (cast(:Market as varchar) is null or p.Market = cast(:Market as varchar))
  and (cast(:MinRecordDate as timestamp) is null or p.CrtDate >= cast(:MinRecordDate as timestamp)
       or p.ChgDate >= cast(:MinRecordDate as timestamp))
order by p.RecID
