-- The categories of hotel texts with the names of the market.
select c.Code as "Code",
       coalesce(dbo.FindLocalName(c.NameID, cast(:Market as varchar)), c.Name) as "Name",
       c.Name as "OriginalName"
from HotelTextCat c
order by c.Code collate "C"
