-- session: Common, PriceListCommon
-- The (package, hotel) pairs that the normal run of style :StyleNo exports: new pairs (active
-- prices with a check-in from today on, never booked by the style) and reset pairs (booked, with
-- ExpDate NULL, not withdrawn as "deleted", still priced from today on). Both skip packages whose
-- price list the back office is rebuilding (its advisory lock, granted in database :DBName).
-- The macros hold conditions on the package P, each ending in "and "; the market, HbS and agency
-- tests apply to new pairs only.
-- A run starts with its search: the session's look-up cache starts again.
select pg_temp.ForgetLookups();
with Busy as materialized (
  select b.CatPackID from pg_temp.BusyPackages(cast(:DBName as text)) b
),
Today as materialized (
  select pg_temp.HbNow() as Now, dbo.DateOnly(pg_temp.HbNow()) as Today
)
select pa.CatPackID, pa.Hotel collate "C" as Hotel, max(pp.CheckIn) as CheckIn
from CatPriceA pa
join CatPriceP pp on pp.CatPackID = pa.CatPackID and pp.PriceAID = pa.RecNo
join CatalogPack P on P.RecID = pa.CatPackID
cross join Today t
where
&B2B -- publication for B2B
&B2C -- publication for B2C
&OnlyHotel -- package type or plan
&HbS -- Hb search publication
&Market -- markets of the run
  (pa.Status is null or pa.Status = 1)
  and P.SaleBegDate <= t.Today and t.Today <= P.SaleEndDate
  and P.Ready = 'Y'
  and not exists (select 1 from CatXMLExp x
                  where x.CatPackID = pa.CatPackID and x.Hotel = pa.Hotel
                    and x.StyleNo = cast(:StyleNo as smallint))
  and not exists (select 1 from CatPackAgency g where g.CatPackID = pa.CatPackID)
  and not exists (select 1 from Busy b where b.CatPackID = pa.CatPackID)
group by pa.CatPackID, pa.Hotel, t.Today
having max(pp.CheckIn) >= t.Today
union
select x.CatPackID, x.Hotel, t.Now
from CatXMLExp x
join CatalogPack P on P.RecID = x.CatPackID
cross join Today t
where
&B2B -- publication for B2B
&B2C -- publication for B2C
&OnlyHotel -- package type or plan
  x.StyleNo = cast(:StyleNo as smallint)
  and x.ExpDate is null
  and coalesce(x.FileName, '') <> 'deleted'
  and P.SaleBegDate <= t.Today and t.Today <= P.SaleEndDate
  and P.Ready = 'Y'
  and (select w.MaxCheckIn from pg_temp.StayWindow(x.CatPackID, x.Hotel) w) >= t.Today
  and not exists (select 1 from Busy b where b.CatPackID = x.CatPackID)
order by 1, 2
