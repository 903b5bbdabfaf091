-- session: Common, HotelSale
-- Regenerates the sale prices of one hotel and market when no regeneration of the hotel is in
-- progress (a Status 0 row of any market) and its current sale signature differs from the one
-- last logged for the market. One statement, so that a repeat after a lost session checks again
-- and never regenerates twice.
select dbo.usp_GenerateHotelSalePrice(v.Hotel, v.Market, v.Today, null, v.Today, null, null)
from (select cast(:Hotel as text) as Hotel, cast(:Market as text) as Market,
             dbo.DateOnly(pg_temp.HbNow()) as Today) v
where not exists (select 1 from OHotelSalePriceLog L where L.Hotel = v.Hotel and L.Status = 0)
  and coalesce((select L.LogXML from OHotelSalePriceLog L where L.Hotel = v.Hotel
                and L.Market = v.Market and L.Status = 1 order by L.RecID desc limit 1), '')
   <> coalesce(pg_temp.HotelSaleSig(v.Hotel, v.Today), '')
