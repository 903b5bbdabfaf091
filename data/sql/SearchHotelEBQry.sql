-- session: Common, PriceListCommon
-- The (package, hotel) pairs that the early-booking run of style :StyleNo exports again: pairs
-- of packages on sale with active prices whose live bookkeeping row (file name set and not
-- "deleted"; of several the latest) stores a signature that differs from the current one. The
-- current signatures compare sale dates as stored, take the early-booking contracts of the
-- package's Market (only when PasEBValid is 'Y') and do not require a Hotel row. Packages whose
-- price list the back office is rebuilding (its advisory lock in database :DBName) and packages
-- sold through agencies only are skipped. The macros hold conditions on the package P, each
-- ending in "and ".
-- A run starts with its search: the session's look-up cache starts again.
select pg_temp.ForgetLookups();
with Busy as materialized (
  select b.CatPackID from pg_temp.BusyPackages(cast(:DBName as text)) b
),
Today as materialized (
  select dbo.DateOnly(pg_temp.HbNow()) as Today
),
Pairs as (
  select distinct pa.CatPackID, pa.Hotel, P.Market, P.PasEBValid
  from CatalogPack P
  join CatPriceA pa on pa.CatPackID = P.RecID
  cross join Today t
  where
&B2B -- publication for B2B
&B2C -- publication for B2C
&OnlyHotel -- package type or plan
&Market -- markets of the run
&HbS -- Hb search publication
    (pa.Status is null or pa.Status = 1)
    and P.SaleBegDate <= t.Today and t.Today <= P.SaleEndDate
    and P.Ready = 'Y'
    and not exists (select 1 from CatPackAgency g where g.CatPackID = P.RecID)
    and not exists (select 1 from Busy b where b.CatPackID = P.RecID)
),
Stored as (
  -- The stay window of the pair (a pair whose last check-in is past is left out; one without
  -- price lines is not) and its live bookkeeping row.
  select pr.*, w.MinCheckIn, w.MaxCheckIn, x.EBStr, x.KBStr, x.FlgPLSpoStr, x.HotPLSpoStr
  from Pairs pr
  cross join lateral pg_temp.StayWindow(pr.CatPackID, pr.Hotel) w
  cross join lateral (
    select x.EBStr, x.KBStr, x.FlgPLSpoStr, x.HotPLSpoStr
    from CatXMLExp x
    where x.CatPackID = pr.CatPackID and x.Hotel = pr.Hotel
      and x.StyleNo = cast(:StyleNo as smallint)
      and x.FileName is not null and x.FileName <> 'deleted'
    order by x.RecID desc
    limit 1) x
  cross join Today t
  where not (w.MaxCheckIn < t.Today)
)
select s.CatPackID, s.Hotel collate "C" as Hotel
from Stored s
cross join Today t
cross join lateral pg_temp.BuildSignatures(
  s.CatPackID, s.Hotel, s.MinCheckIn, s.MaxCheckIn, t.Today, s.Market,
  case when s.PasEBValid = 'Y' then 1 else 0 end, true, false) c
where coalesce(c.KBStr, '') <> coalesce(s.KBStr, '')
   or coalesce(c.FlgPLSpoStr, '') <> coalesce(s.FlgPLSpoStr, '')
   or coalesce(c.HotPLSpoStr, '') <> coalesce(s.HotPLSpoStr, '')
   or coalesce(c.EBStr, '') <> coalesce(s.EBStr, '')
order by 1, 2
