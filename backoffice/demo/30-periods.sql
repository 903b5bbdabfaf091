-- The generator's part for the period styles 5 and 6 (demo.generate calls it last, with
-- p_Periods > 0 only): bookkeeping masters of both styles for every pair with active prices,
-- about p_Periods check-in periods under each, and the back office's period requests.
--   Masters: exported the day before the base date; about 1 in 6 waiting, 1 in 11 withdrawn
--   ("deleted"); style 6 marks about 1 in 7 of its pairs IsCacheProcStart 1.
--   Periods: 7 days each from the pair's first check-in on, by a hash one of exported, waiting,
--   adjacent (waiting, beginning the day after the one before it), overlapping (waiting,
--   beginning 3 days before the end of the one before it), "deleted", or ended (before the base
--   date).
--   Requests: one per package without hotel (empty or NULL; those of every third package done
--   already), one per pair for about 1 in 4 pairs.
--   Sales: package 1002 ends its sale on the base date, 1003 the day before.
create or replace function demo.GeneratePeriods(p_Seed integer, p_Periods integer,
                                                p_Base timestamp)
returns void
language plpgsql as $$
begin
  if p_Periods <= 0 then
    return;
  end if;
  update CatalogPack set SaleEndDate = p_Base where RecID = 1002;
  update CatalogPack set SaleEndDate = p_Base - interval '1 day' where RecID = 1003;

  insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate,
                         LastExpDate, WithEB, FileName, URL, BegDate, EndDate, IsCacheProcStart)
  select w.CatPackID, w.Hotel, P.HolPack, P.TargetMarket, P.Operator, s.StyleNo,
         case when h.k % 6 = 1 then null else p_Base - interval '1 day' + interval '2 hours' end,
         p_Base - interval '8 days', 0,
         case when h.k % 11 = 3 then 'deleted'
              else w.CatPackID || '_' || w.Hotel || '_S' || s.StyleNo || '.XML' end,
         '', w.MinCheckIn, w.MaxCheckIn,
         case when s.StyleNo = 6 and h.k % 7 = 2 then 1 end
  from (select pa.CatPackID, pa.Hotel, min(pp.CheckIn) as MinCheckIn, max(pp.CheckIn) as MaxCheckIn
        from CatPriceA pa
        join CatPriceP pp on pp.CatPackID = pa.CatPackID and pp.PriceAID = pa.RecNo
        where pa.Status = 1
        group by pa.CatPackID, pa.Hotel) w
  join CatalogPack P on P.RecID = w.CatPackID
  cross join (values (5::smallint), (6::smallint)) s(StyleNo)
  cross join lateral (select demo.Hash(p_Seed, 'CatXMLExp',
                                       w.CatPackID || '/' || w.Hotel || '/' || s.StyleNo, 1) as k) h
  order by w.CatPackID, w.Hotel collate "C", s.StyleNo;

  insert into CatXMLExpDet (MasRecID, CatPackID, Hotel, StyleNo, CheckIn1, CheckIn2, WithEB,
                            FileName, URL, ExpDate, LastExpDate)
  select x.RecID, x.CatPackID, x.Hotel, x.StyleNo, d.CheckIn1, d.CheckIn1 + interval '6 days',
         case when d.Kind = 0 then 0 end,
         case d.Kind when 0 then x.CatPackID || '_' || x.Hotel || '_' || i || '.XML'
                     when 4 then 'deleted' end,
         case when d.Kind = 0 then '' end,
         case when d.Kind in (0, 4) then p_Base - interval '1 day' + interval '3 hours' end,
         case when d.Kind = 0 then p_Base - interval '8 days' end
  from CatXMLExp x
  cross join generate_series(1, p_Periods) i
  cross join lateral (select demo.Hash(p_Seed, 'CatXMLExpDet', x.RecID || '/' || i, 1) % 6 as Kind) k
  cross join lateral (
    select k.Kind,
           case k.Kind
             when 2 then x.BegDate + ((i - 1) * 7) * interval '1 day'   -- after the one before
             when 3 then x.BegDate + ((i - 1) * 7 - 3) * interval '1 day'  -- overlapping it
             when 5 then p_Base - interval '20 days'                    -- ended
             else x.BegDate + ((i - 1) * 7) * interval '1 day' end as CheckIn1) d
  where x.StyleNo in (5, 6) and x.BegDate is not null
  order by x.RecID, i;

  insert into CatXMLExpDetBatch (CatPackID, Hotel, CheckIn1, CheckIn2, Status)
  select P.RecID, case when P.RecID % 2 = 0 then '' end, P.BegDate + interval '30 days',
         P.BegDate + interval '36 days', case when P.RecID % 3 = 0 then 1 else 0 end
  from CatalogPack P
  union all
  select pa.CatPackID, pa.Hotel, P.BegDate + interval '31 days', P.BegDate + interval '33 days', 0
  from (select distinct CatPackID, Hotel from CatPriceA where Status = 1) pa
  join CatalogPack P on P.RecID = pa.CatPackID
  where demo.Hash(p_Seed, 'CatXMLExpDetBatch', pa.CatPackID || '/' || pa.Hotel, 1) % 4 = 0
  order by 1, 2 nulls first;
end
$$;
