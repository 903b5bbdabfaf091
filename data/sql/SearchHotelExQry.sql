-- session: Common, PriceListCommon
-- What the normal run of period style :StyleNo exports: new pairs (Type 0: active prices with a
-- check-in from today on, never booked by the style), waiting masters (Type 0: booked, ExpDate
-- NULL, not withdrawn as "deleted", priced after today) and waiting periods (Type 1: CatXMLExpDet
-- rows with ExpDate NULL, not "deleted", ending today or later, while the pair keeps an active
-- price line). A whole pair carries its stay window, a period its own days; the days come as
-- dates. Every branch skips packages whose price list the back office is rebuilding (its advisory
-- lock, granted in database :DBName): a pair or period priced mid-rebuild would give a half-built
-- price list. The macros hold conditions on the package P, each ending in "and "; the market and
-- agency tests apply to new pairs only. Whole pairs come first, then the periods.
-- A run starts with its search: the session's look-up cache starts again.
select pg_temp.ForgetLookups();
with Busy as materialized (
  select b.CatPackID from pg_temp.BusyPackages(cast(:DBName as text)) b
),
Today as materialized (
  select dbo.DateOnly(pg_temp.HbNow()) as Today
)
select 0 as Type, pa.CatPackID, pa.Hotel collate "C" as Hotel,
       cast(min(pp.CheckIn) as date) as MinCheckIn, cast(max(pp.CheckIn) as date) as MaxCheckIn
from CatPriceA pa
join CatPriceP pp on pp.CatPackID = pa.CatPackID and pp.PriceAID = pa.RecNo
join CatalogPack P on P.RecID = pa.CatPackID
cross join Today t
where
&B2B -- publication for B2B
&B2C -- publication for B2C
&HbSearchPub -- Hb search publication
&OnlyHotel -- package type or plan
&Market -- markets of the run
  (pa.Status is null or pa.Status = 1)
  and P.SaleBegDate <= t.Today and t.Today <= P.SaleEndDate
  and not exists (select 1 from CatXMLExp x
                  where x.CatPackID = pa.CatPackID and x.Hotel = pa.Hotel
                    and x.StyleNo = cast(:StyleNo as smallint))
  and not exists (select 1 from CatPackAgency g where g.CatPackID = pa.CatPackID)
  and not exists (select 1 from Busy b where b.CatPackID = pa.CatPackID)
group by pa.CatPackID, pa.Hotel, t.Today
having max(pp.CheckIn) >= t.Today
union
select 0, x.CatPackID, x.Hotel, cast(w.MinCheckIn as date), cast(w.MaxCheckIn as date)
from CatXMLExp x
join CatalogPack P on P.RecID = x.CatPackID
cross join Today t
cross join lateral pg_temp.StayWindow(x.CatPackID, x.Hotel) w
where
&B2B -- publication for B2B
&B2C -- publication for B2C
&HbSearchPub -- Hb search publication
&OnlyHotel -- package type or plan
  x.StyleNo = cast(:StyleNo as smallint)
  and x.ExpDate is null
  and coalesce(x.FileName, '') <> 'deleted'
  and P.SaleBegDate <= t.Today and t.Today <= P.SaleEndDate
  and P.Ready = 'Y'
  and w.MaxCheckIn > t.Today
  and not exists (select 1 from Busy b where b.CatPackID = x.CatPackID)
union
select 1, d.CatPackID, d.Hotel, cast(d.CheckIn1 as date), cast(d.CheckIn2 as date)
from CatXMLExpDet d
join CatalogPack P on P.RecID = d.CatPackID
cross join Today t
where
&B2B -- publication for B2B
&B2C -- publication for B2C
&HbSearchPub -- Hb search publication
&OnlyHotel -- package type or plan
  d.StyleNo = cast(:StyleNo as smallint)
  and d.ExpDate is null
  and coalesce(d.FileName, '') <> 'deleted'
  and d.CheckIn2 >= t.Today
  and P.SaleBegDate <= t.Today and t.Today <= P.SaleEndDate
  and P.Ready = 'Y'
  and exists (select 1 from CatPriceA pa
              join CatPriceP pp on pp.CatPackID = pa.CatPackID and pp.PriceAID = pa.RecNo
              where pa.CatPackID = d.CatPackID and pa.Hotel = d.Hotel
                and (pa.Status is null or pa.Status = 1))
  and not exists (select 1 from Busy b where b.CatPackID = d.CatPackID)
order by Type, CatPackID, Hotel, MinCheckIn, MaxCheckIn
