-- session: Common
-- Books one exported check-in period :MinCheckIn to :MaxCheckIn (days) of package :CatPackID
-- (NULL counts as 0), hotel :Hotel and style :StyleNo under the pair's bookkeeping master (of
-- several, the highest RecID). Without a master, or with RecID 0, nothing is written. Period rows
-- with exactly these dates move their ExpDate into LastExpDate (a waiting row keeps its
-- LastExpDate), take the clock as ExpDate and the new flag, file and URL; without one a row is
-- inserted with the caller's :ExpDate. One statement, so that the test and the write see the
-- same rows.
with Args as (
  select coalesce(cast(:CatPackID as integer), 0) as CatPackID,
         cast(:Hotel as varchar(10)) as Hotel,
         cast(:StyleNo as smallint) as StyleNo,
         cast(cast(:MinCheckIn as date) as timestamp) as CheckIn1,
         cast(cast(:MaxCheckIn as date) as timestamp) as CheckIn2,
         cast(:WithEB as smallint) as WithEB,
         cast(:FileName as text) as FileName,
         cast(:URL as text) as URL,
         cast(:ExpDate as timestamp) as ExpDate,
         pg_temp.HbNow() as Now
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
  where x.RecID <> 0
),
Updated as (
  update CatXMLExpDet d
  set LastExpDate = coalesce(d.ExpDate, d.LastExpDate),
      ExpDate = m.Now,
      WithEB = m.WithEB,
      FileName = m.FileName,
      URL = m.URL
  from Master m
  where d.CatPackID = m.CatPackID and d.Hotel = m.Hotel and d.StyleNo = m.StyleNo
    and d.CheckIn1 = m.CheckIn1 and d.CheckIn2 = m.CheckIn2
  returning d.RecID
)
insert into CatXMLExpDet (MasRecID, CatPackID, Hotel, StyleNo, CheckIn1, CheckIn2, WithEB,
                          FileName, URL, ExpDate, LastExpDate)
select m.RecID, m.CatPackID, m.Hotel, m.StyleNo, m.CheckIn1, m.CheckIn2, m.WithEB, m.FileName,
       m.URL, m.ExpDate, null
from Master m
where not exists (select 1 from Updated)
