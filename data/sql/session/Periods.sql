-- Session functions of the period templates (the early-booking period search, the
-- reconfiguration and the batch). Installed into a session's temporary schema by the first
-- template that names this script; called always as pg_temp.<name>. Needs the Common session
-- functions.

-- A signature field as a date: the yyyy-mm-dd text of a real day, else NULL (never an error, so
-- that a code holding "_" or ";" cannot end the search).
create or replace function pg_temp.SignatureDate(p_Field text) returns date
language sql immutable as $$
  select case
    when p_Field ~ '^[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])$'
         and substr(p_Field, 9, 2)::integer
             <= extract(day from date_trunc('month', (substr(p_Field, 1, 7) || '-01')::date)
                                 + interval '1 month - 1 day')
      then p_Field::date
  end
$$;

-- The entries of a signature in order, up to the first empty one (an empty text has none).
create or replace function pg_temp.SignatureEntries(p_Signature text)
returns table (Entry text)
language sql immutable as $$
  select e.Entry
  from unnest(string_to_array(coalesce(p_Signature, ''), ';')) with ordinality e(Entry, N)
  where e.N < coalesce((select min(f.N)
                        from unnest(string_to_array(coalesce(p_Signature, ''), ';'))
                               with ordinality f(Entry, N)
                        where f.Entry = ''), 2147483647)
$$;

-- The check-in ranges that a change of one signature touches: every entry of p_Stored or
-- p_Current whose body (the text after its first "_", the record id being no part of the rule)
-- has no equal among the other side's bodies gives its fields 4 and 5 as a range, when both are
-- days. Bodies compare as texts: one builder writes both sides (pg_temp.BuildSignatures).
create or replace function pg_temp.ChangedRanges(p_Stored text, p_Current text)
returns table (CheckIn1 date, CheckIn2 date)
language sql immutable as $$
  with S as (
    select e.Entry, substr(e.Entry, strpos(e.Entry, '_') + 1) as Body
    from pg_temp.SignatureEntries(p_Stored) e
  ),
  C as (
    select e.Entry, substr(e.Entry, strpos(e.Entry, '_') + 1) as Body
    from pg_temp.SignatureEntries(p_Current) e
  ),
  Changed as (
    select s.Entry from S s where not exists (select 1 from C c where c.Body = s.Body)
    union all
    select c.Entry from C c where not exists (select 1 from S s where s.Body = c.Body)
  )
  select r.CheckIn1, r.CheckIn2
  from Changed ch
  cross join lateral (select pg_temp.SignatureDate(split_part(ch.Entry, '_', 4)) as CheckIn1,
                             pg_temp.SignatureDate(split_part(ch.Entry, '_', 5)) as CheckIn2) r
  where r.CheckIn1 is not null and r.CheckIn2 is not null
$$;

-- The working tables of the reconfiguration and the batch: created once per session, their rows
-- gone at the end of each transaction, so that a call finds them empty. DetTbl holds the
-- collected waiting periods with the merged range (Island) each belongs to, NewTbl the merged
-- ranges that replace two or more of them, BatchTbl the batch rows a call handles and ReqTbl
-- their requests per hotel and style.
create or replace function pg_temp.PeriodTables() returns void
language plpgsql volatile as $$
begin
  if to_regclass('pg_temp.BatchTbl') is not null then
    delete from pg_temp.DetTbl;
    delete from pg_temp.NewTbl;
    delete from pg_temp.ReqTbl;
    delete from pg_temp.BatchTbl;
    return;
  end if;
  create temp table if not exists pg_temp.DetTbl (
    RecID integer, MasRecID integer, CatPackID integer, Hotel varchar(10),
    CheckIn1 timestamp(0), CheckIn2 timestamp(0), Island bigint
  ) on commit delete rows;
  create temp table if not exists pg_temp.NewTbl (
    MasRecID integer, Island bigint, CatPackID integer, Hotel varchar(10),
    CheckIn1 timestamp(0), CheckIn2 timestamp(0)
  ) on commit delete rows;
  create temp table if not exists pg_temp.BatchTbl (RecID integer) on commit delete rows;
  create temp table if not exists pg_temp.ReqTbl (
    CatPackID integer, Hotel varchar(10), StyleNo smallint,
    CheckIn1 timestamp(0), CheckIn2 timestamp(0)
  ) on commit delete rows;
end
$$;

-- Reconfigurations and batches of every session run one at a time: both rewrite the waiting
-- periods, and a batch reading periods that a reconfiguration is replacing would insert them a
-- second time. The lock ends with the calling statement's transaction.
create or replace function pg_temp.LockPeriods() returns void
language sql volatile as $$
  select pg_advisory_xact_lock(1347175002, 0)
$$;

-- Merges the waiting periods of style p_StyleNo per master row into the fewest periods. One
-- call is one transaction (its calling statement): any error leaves every period as it was.
--   1. Waiting periods of any style whose pair has no price header at all go.
--   2. The waiting periods of the style that are not "deleted", end today or later, belong to a
--      ready package and whose pair keeps a price line under an active header are collected.
--   3. Per master, by start and then end, a period joins the range before it when it starts no
--      later than the day after the latest end so far; the ranges (islands) are numbered.
--   4. An island of two or more periods replaces them: they go, and the merged range becomes a
--      new waiting period, or, when a period of the master with exactly those days remains (an
--      exported or withdrawn one), that period waits again as the batch resets it. A period that
--      joined nothing stays as it is.
create or replace function pg_temp.ReConfigureDet(p_StyleNo smallint) returns void
language plpgsql volatile as $$
declare
  v_Today timestamp := dbo.DateOnly(pg_temp.HbNow());
begin
  perform pg_temp.LockPeriods();
  perform pg_temp.PeriodTables();

  delete from CatXMLExpDet d
  where d.ExpDate is null
    and not exists (select 1 from CatPriceA pa
                    where pa.CatPackID = d.CatPackID and pa.Hotel = d.Hotel);

  insert into pg_temp.DetTbl (RecID, MasRecID, CatPackID, Hotel, CheckIn1, CheckIn2, Island)
  select m.RecID, m.MasRecID, m.CatPackID, m.Hotel, m.CheckIn1, m.CheckIn2,
         sum(m.Opens) over (partition by m.MasRecID order by m.CheckIn1, m.CheckIn2, m.RecID)
  from (
    select g.*,
           case when g.LatestEnd is null or g.CheckIn1 > g.LatestEnd + interval '1 day' then 1
                else 0 end as Opens
    from (
      select d.RecID, d.MasRecID, d.CatPackID, d.Hotel, d.CheckIn1, d.CheckIn2,
             max(d.CheckIn2) over (partition by d.MasRecID
                                   order by d.CheckIn1, d.CheckIn2, d.RecID
                                   rows between unbounded preceding and 1 preceding) as LatestEnd
      from CatXMLExpDet d
      join CatalogPack P on P.RecID = d.CatPackID
      where d.StyleNo = p_StyleNo
        and d.ExpDate is null
        and coalesce(d.FileName, '') <> 'deleted'
        and d.CheckIn2 >= v_Today
        and P.Ready = 'Y'
        and exists (select 1 from CatPriceA pa
                    join CatPriceP pp on pp.CatPackID = pa.CatPackID and pp.PriceAID = pa.RecNo
                    where pa.CatPackID = d.CatPackID and pa.Hotel = d.Hotel
                      and (pa.Status is null or pa.Status = 1))) g) m;

  insert into pg_temp.NewTbl (MasRecID, Island, CatPackID, Hotel, CheckIn1, CheckIn2)
  select t.MasRecID, t.Island, min(t.CatPackID), min(t.Hotel), min(t.CheckIn1), max(t.CheckIn2)
  from pg_temp.DetTbl t
  group by t.MasRecID, t.Island
  having count(*) > 1;
  if not found then
    return;
  end if;

  delete from CatXMLExpDet d
  using pg_temp.DetTbl t
  join pg_temp.NewTbl n on n.MasRecID = t.MasRecID and n.Island = t.Island
  where d.RecID = t.RecID;

  update CatXMLExpDet d
  set FileName = case when d.FileName = 'deleted' then '' else d.FileName end,
      LastExpDate = coalesce(d.ExpDate, d.LastExpDate),
      ExpDate = null
  from pg_temp.NewTbl n
  where d.MasRecID = n.MasRecID and d.StyleNo = p_StyleNo
    and d.CheckIn1 = n.CheckIn1 and d.CheckIn2 = n.CheckIn2;

  insert into CatXMLExpDet (MasRecID, CatPackID, Hotel, StyleNo, CheckIn1, CheckIn2)
  select n.MasRecID, n.CatPackID, n.Hotel, p_StyleNo, n.CheckIn1, n.CheckIn2
  from pg_temp.NewTbl n
  where not exists (select 1 from CatXMLExpDet d
                    where d.MasRecID = n.MasRecID and d.StyleNo = p_StyleNo
                      and d.CheckIn1 = n.CheckIn1 and d.CheckIn2 = n.CheckIn2)
  order by n.MasRecID, n.CheckIn1;
end
$$;

-- Turns the waiting requests of CatXMLExpDetBatch into waiting periods of styles 6 and 5, and
-- marks them done. One call is one transaction (its calling statement): any error leaves the
-- periods and the requests as they were.
--   1. A request names its hotel; a hotel that is NULL, empty or blanks means each hotel of the
--      package with a price header whose Status is exactly 1. Each hotel is asked for style 6
--      and for style 5.
--   2. Periods of the request's package, hotel, style and days wait again: "deleted" becomes
--      empty (any other file name stays), the export time moves to LastExpDate (a waiting
--      period keeps its LastExpDate).
--   3. Where the style has no such period, one waiting period is inserted under each master of
--      the package, hotel and style whose stay window (BegDate set) overlaps the days; with no
--      such master, none.
--   4. The requests read in step 1 get Status 1, whatever steps 2 and 3 found.
create or replace function pg_temp.BatchForSPO() returns void
language plpgsql volatile as $$
begin
  perform pg_temp.LockPeriods();
  perform pg_temp.PeriodTables();

  -- Read after the lock: a batch that ran before this one has committed its Status.
  insert into pg_temp.BatchTbl (RecID)
  select b.RecID from CatXMLExpDetBatch b where b.Status = 0;
  if not found then
    return;
  end if;

  insert into pg_temp.ReqTbl (CatPackID, Hotel, StyleNo, CheckIn1, CheckIn2)
  select distinct r.CatPackID, h.Hotel, s.StyleNo, r.CheckIn1, r.CheckIn2
  from CatXMLExpDetBatch r
  join pg_temp.BatchTbl t on t.RecID = r.RecID
  cross join lateral (
    select r.Hotel where trim(coalesce(r.Hotel, '')) <> ''
    union
    select pa.Hotel from CatPriceA pa
    where trim(coalesce(r.Hotel, '')) = '' and pa.CatPackID = r.CatPackID and pa.Status = 1) h
  cross join (values (6::smallint), (5::smallint)) s(StyleNo);

  update CatXMLExpDet d
  set FileName = case when d.FileName = 'deleted' then '' else d.FileName end,
      LastExpDate = coalesce(d.ExpDate, d.LastExpDate),
      ExpDate = null
  from pg_temp.ReqTbl q
  where d.CatPackID = q.CatPackID and d.Hotel = q.Hotel and d.StyleNo = q.StyleNo
    and d.CheckIn1 = q.CheckIn1 and d.CheckIn2 = q.CheckIn2;

  insert into CatXMLExpDet (MasRecID, CatPackID, Hotel, StyleNo, CheckIn1, CheckIn2)
  select x.RecID, q.CatPackID, q.Hotel, q.StyleNo, q.CheckIn1, q.CheckIn2
  from pg_temp.ReqTbl q
  join CatXMLExp x on x.CatPackID = q.CatPackID and x.Hotel = q.Hotel and x.StyleNo = q.StyleNo
  where x.BegDate is not null and x.BegDate <= q.CheckIn2 and x.EndDate >= q.CheckIn1
    and not exists (select 1 from CatXMLExpDet d
                    where d.CatPackID = q.CatPackID and d.Hotel = q.Hotel
                      and d.StyleNo = q.StyleNo
                      and d.CheckIn1 = q.CheckIn1 and d.CheckIn2 = q.CheckIn2)
  order by q.StyleNo desc, q.CatPackID, q.Hotel, q.CheckIn1, q.CheckIn2, x.RecID;

  update CatXMLExpDetBatch b
  set Status = 1
  from pg_temp.BatchTbl t
  where b.RecID = t.RecID;
end
$$;
