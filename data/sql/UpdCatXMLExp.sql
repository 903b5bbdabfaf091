-- session: Common, PriceListCommon
-- Books one exported file in CatXMLExp. Package-keyed (an empty :Market): the row of package,
-- hotel and style, with the package's TargetMarket, HolPack and Operator. Market-keyed (styles
-- that pass package 0 with hotel, holiday package, market and operator): the row of all six keys.
-- An existing row moves its ExpDate into LastExpDate (a reset row keeps its LastExpDate), takes
-- the clock as ExpDate and the new file, URL, early-booking flag and signatures (a package-keyed
-- row also its stay window); otherwise a row is inserted with the caller's ExpDate.
with Args as (
  select coalesce(cast(:CatPackID as integer), 0) as CatPackID,
         cast(:Hotel as varchar(10)) as Hotel,
         coalesce(cast(:HolPack as varchar(10)), '') as HolPack,
         coalesce(cast(:Market as varchar(10)), '') as Market,
         coalesce(cast(:Operator as varchar(10)), '') as Operator,
         cast(:StyleNo as smallint) as StyleNo,
         cast(:WithEB as smallint) as WithEB,
         cast(:ExpDate as timestamp) as ExpDate,
         cast(:FileName as text) as FileName,
         cast(:URL as text) as URL,
         pg_temp.HbNow() as Now
),
Keyed as (
  -- The package-keyed form takes the package's own values (the inputs when there is no such
  -- package).
  select a.*, a.Market <> '' as MarketKeyed,
         case when a.Market = '' and p.RecID is not null then p.TargetMarket else a.Market end
           as KeyMarket,
         case when a.Market = '' and p.RecID is not null then p.HolPack else a.HolPack end
           as KeyHolPack,
         case when a.Market = '' and p.RecID is not null then p.Operator else a.Operator end
           as KeyOperator
  from Args a
  left join CatalogPack p on p.RecID = a.CatPackID
),
Win as (
  -- The stay window: first and last check-in of the active prices of the package and hotel.
  select k.*, w.MinCheckIn, w.MaxCheckIn
  from Keyed k
  cross join lateral pg_temp.StayWindow(k.CatPackID, k.Hotel) w
),
Sig as (
  select w.*, s.EBStr, s.KBStr, s.FlgPLSpoStr, s.HotPLSpoStr
  from Win w
  cross join lateral pg_temp.BuildSignatures(w.CatPackID, w.Hotel, w.MinCheckIn, w.MaxCheckIn,
                                             dbo.DateOnly(w.Now), w.KeyMarket, w.WithEB,
                                             false, true) s
),
Updated as (
  update CatXMLExp x
  set LastExpDate = coalesce(x.ExpDate, x.LastExpDate),
      ExpDate = s.Now,
      WithEB = s.WithEB,
      FileName = s.FileName,
      URL = s.URL,
      BegDate = case when s.MarketKeyed then x.BegDate else s.MinCheckIn end,
      EndDate = case when s.MarketKeyed then x.EndDate else s.MaxCheckIn end,
      EBStr = s.EBStr,
      KBStr = s.KBStr,
      FlgPLSpoStr = s.FlgPLSpoStr,
      HotPLSpoStr = s.HotPLSpoStr
  from Sig s
  where x.CatPackID = s.CatPackID and x.Hotel = s.Hotel and x.StyleNo = s.StyleNo
    and (not s.MarketKeyed
         or (x.HolPack = s.KeyHolPack and x.Market = s.KeyMarket and x.Operator = s.KeyOperator))
  returning x.RecID
)
insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, WithEB,
                       FileName, URL, LastExpDate, EBStr, KBStr, FlgPLSpoStr, HotPLSpoStr,
                       BegDate, EndDate)
select s.CatPackID, s.Hotel, s.KeyHolPack, s.KeyMarket, s.KeyOperator, s.StyleNo, s.ExpDate,
       s.WithEB, s.FileName, s.URL, null, s.EBStr, s.KBStr, s.FlgPLSpoStr, s.HotPLSpoStr,
       s.MinCheckIn, s.MaxCheckIn
from Sig s
where not exists (select 1 from Updated)
