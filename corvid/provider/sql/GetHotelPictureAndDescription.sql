-- The active pictures of a hotel (every hotel when Hotel is null), one row per active text of the
-- market, one with empty text columns for a picture without one.
select h.RecID as "HotelId", p.Hotel as "HotelCode", p.RecID as "PictureId",
       p.Picture as "Picture", t.PictText as "PictureText", p.Category as "PictureCategory",
       case t.TextType when 'T' then 'Text' when 'R' then 'Rich Text' when 'H' then 'HTML'
                       else '' end as "TextType"
from HotelPict p
join Hotel h on h.Code = p.Hotel
left join HotelPictText t on t.Hotel = p.Hotel and t.PictID = p.RecID and t.Status = 'Y'
                         and t.Market = cast(:Market as varchar)
where p.Status = 'Y' and (cast(:Hotel as varchar) is null or p.Hotel = cast(:Hotel as varchar))
order by p.RecID, t.RecID
