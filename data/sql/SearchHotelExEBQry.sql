-- session: Common, PriceListCommon, Periods
-- The pairs that the early-booking run of period style :StyleNo exports again, each with the
-- check-in range that the changes touch: pairs of packages on sale (by the date parts of both
-- ends), ready, with active prices up to today or later, whose live bookkeeping master (file
-- name set and not "deleted"; of several the latest) stores a signature that differs from the
-- current one. The current signatures are built as the bookkeeping builds them (sale periods by
-- date parts, the hotel must exist), with the early-booking contracts of the package's Market,
-- and only while PasEBValid is 'Y'. Of a differing kind, every entry without an equal on the
-- other side gives its check-in range; a pair's ranges merge where they overlap or meet, those
-- ending before today drop, and the earliest start and the latest end of the rest return (as
-- days). Packages whose price list the back office is rebuilding (its advisory lock in database
-- :DBName) and packages sold through agencies only are skipped. The macros hold conditions on the
-- package P, each ending in "and ".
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
    (pa.Status is null or pa.Status = 1)
    and dbo.DateOnly(P.SaleBegDate) <= t.Today and t.Today <= dbo.DateOnly(P.SaleEndDate)
    and P.Ready = 'Y'
    and not exists (select 1 from CatPackAgency g where g.CatPackID = P.RecID)
    and not exists (select 1 from Busy b where b.CatPackID = P.RecID)
),
Stored as (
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
  where w.MaxCheckIn >= t.Today
),
Compared as (
  select s.CatPackID, s.Hotel, s.EBStr, s.KBStr, s.FlgPLSpoStr, s.HotPLSpoStr,
         c.EBStr as CurEBStr, c.KBStr as CurKBStr, c.FlgPLSpoStr as CurFlgPLSpoStr,
         c.HotPLSpoStr as CurHotPLSpoStr
  from Stored s
  cross join Today t
  cross join lateral pg_temp.BuildSignatures(
    s.CatPackID, s.Hotel, s.MinCheckIn, s.MaxCheckIn, t.Today, s.Market,
    case when s.PasEBValid = 'Y' then 1 else 0 end, false, true) c
),
Ranges as (
  -- Texts are split only where a kind differs.
  select cp.CatPackID, cp.Hotel, r.CheckIn1, r.CheckIn2
  from Compared cp
  cross join lateral (
    select * from pg_temp.ChangedRanges(cp.KBStr, cp.CurKBStr)
    where coalesce(cp.KBStr, '') <> coalesce(cp.CurKBStr, '')
    union all
    select * from pg_temp.ChangedRanges(cp.FlgPLSpoStr, cp.CurFlgPLSpoStr)
    where coalesce(cp.FlgPLSpoStr, '') <> coalesce(cp.CurFlgPLSpoStr, '')
    union all
    select * from pg_temp.ChangedRanges(cp.HotPLSpoStr, cp.CurHotPLSpoStr)
    where coalesce(cp.HotPLSpoStr, '') <> coalesce(cp.CurHotPLSpoStr, '')
    union all
    select * from pg_temp.ChangedRanges(cp.EBStr, cp.CurEBStr)
    where coalesce(cp.EBStr, '') <> coalesce(cp.CurEBStr, '')) r
),
Opened as (
  -- By start, then end: a range opens a merged range unless it starts no later than the day
  -- after the latest end before it.
  select g.*,
         case when g.LatestEnd is null or g.CheckIn1 > g.LatestEnd + 1 then 1 else 0 end as Opens
  from (
    select r.*,
           max(r.CheckIn2) over (partition by r.CatPackID, r.Hotel
                                 order by r.CheckIn1, r.CheckIn2
                                 rows between unbounded preceding and 1 preceding) as LatestEnd
    from Ranges r) g
),
Merged as (
  select o.CatPackID, o.Hotel, min(o.CheckIn1) as CheckIn1, max(o.CheckIn2) as CheckIn2
  from (
    select o.*,
           sum(o.Opens) over (partition by o.CatPackID, o.Hotel
                              order by o.CheckIn1, o.CheckIn2
                              rows unbounded preceding) as Island
    from Opened o) o
  group by o.CatPackID, o.Hotel, o.Island
)
select m.CatPackID, m.Hotel collate "C" as Hotel, min(m.CheckIn1) as MinCheckIn,
       max(m.CheckIn2) as MaxCheckIn
from Merged m
cross join Today t
where m.CheckIn2 >= t.Today
group by m.CatPackID, m.Hotel
order by 1, 2, 3
