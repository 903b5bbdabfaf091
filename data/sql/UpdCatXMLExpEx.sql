-- session: Common, PriceListCommon
-- Refreshes the early-booking flag and the four change signatures of the bookkeeping master of
-- package :CatPackID (NULL counts as 0), hotel :Hotel and style :StyleNo (of several, the highest
-- RecID) after one of its check-in periods was exported. The signatures cover the pair's whole
-- stay window and are built exactly as UpdCatXMLExp builds them (the package's TargetMarket,
-- sale periods by their date parts, the hotel must exist; early booking only with :WithEB 1), so
-- that the early-booking search compares texts of one builder. The master's export time, file,
-- URL and window stay; without a master nothing changes.
with Args as (
  select coalesce(cast(:CatPackID as integer), 0) as CatPackID,
         cast(:Hotel as varchar(10)) as Hotel,
         cast(:WithEB as smallint) as WithEB,
         cast(:StyleNo as smallint) as StyleNo,
         dbo.DateOnly(pg_temp.HbNow()) as Today
),
Master as (
  select x.RecID, a.*
  from Args a
  join lateral (
    select x.RecID
    from CatXMLExp x
    where x.CatPackID = a.CatPackID and x.Hotel = a.Hotel and x.StyleNo = a.StyleNo
    order by x.RecID desc
    limit 1) x on true
),
Sig as (
  select m.RecID, m.WithEB, s.EBStr, s.KBStr, s.FlgPLSpoStr, s.HotPLSpoStr
  from Master m
  left join CatalogPack p on p.RecID = m.CatPackID
  cross join lateral pg_temp.StayWindow(m.CatPackID, m.Hotel) w
  cross join lateral pg_temp.BuildSignatures(m.CatPackID, m.Hotel, w.MinCheckIn, w.MaxCheckIn,
                                             m.Today, coalesce(p.TargetMarket, ''), m.WithEB,
                                             false, true) s
)
update CatXMLExp x
set WithEB = s.WithEB,
    EBStr = s.EBStr,
    KBStr = s.KBStr,
    FlgPLSpoStr = s.FlgPLSpoStr,
    HotPLSpoStr = s.HotPLSpoStr
from Sig s
where x.RecID = s.RecID
