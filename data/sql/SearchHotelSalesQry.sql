-- The hotels in hotel sales, with the markets of their seasons: a hotel in hotel sales whose
-- season is in hotel sales in a listed market (Market1), or a hotel with a sale-price log row of
-- a listed market (Market2). The launcher fills both macros from the same list, or leaves both
-- empty for every market. Each hotel's rows come together, in code order.
select distinct H.Code collate "C" as "Hotel", S.Market collate "C" as "Market"
from Hotel H
join HotelSeasonV S on S.Hotel = H.Code
where (H.HotelSaleChk = 1 and coalesce(S.HotelSaleChk, 0) = 1
&Market1
      )
   or exists (select 1 from OHotelSalePriceLog L where L.Hotel = H.Code
&Market2
             )
order by 1, 2
