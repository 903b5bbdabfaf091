-- Session functions shared by the export templates. Installed into a session's temporary schema
-- by the first template that names this script; called always as pg_temp.<name>.

-- The current time of the exporter: the session setting hbxmlexport.now when it is set and not
-- empty (tests and benchmarks pin the clock with it), else the transaction's local time.
create or replace function pg_temp.HbNow() returns timestamp
language sql stable as $$
  select coalesce(cast(nullif(current_setting('hbxmlexport.now', true), '') as timestamp),
                  localtimestamp)
$$;

-- A percentage as the signatures store it: 5 characters with 2 decimals, fewer decimals when the
-- number needs the room, "*****" when even the whole number does not fit; no leading blanks,
-- half away from zero (12.5 -> 12.50, 100 -> 100.0, 100.25 -> 100.3, 1000 -> 1000).
create or replace function pg_temp.StrPct(p_Value numeric) returns text
language sql immutable as $$
  select case
    when p_Value is null then null
    when length(round(p_Value, 2)::text) <= 5 then round(p_Value, 2)::text
    when length(round(p_Value, 1)::text) <= 5 then round(p_Value, 1)::text
    when length(round(p_Value, 0)::text) <= 5 then round(p_Value, 0)::text
    else '*****'
  end
$$;

-- Whether today lies within a sale period: compared as stored, or by the date parts of both ends.
create or replace function pg_temp.InSalePeriod(p_Beg timestamp, p_End timestamp,
                                                p_Today timestamp, p_AsStored boolean)
returns boolean
language sql immutable as $$
  select case when p_AsStored then p_Beg <= p_Today and p_Today <= p_End
              else dbo.DateOnly(p_Beg) <= p_Today and p_Today <= dbo.DateOnly(p_End) end
$$;

-- The four change signatures of a package and hotel for the stay window p_MinCheckIn to
-- p_MaxCheckIn: the early-booking periods (EBStr, only with p_WithEB 1; contracts of the market
-- p_EBMarket; with p_NeedHotelRow the hotel must exist in Hotel), the hotel offers (KBStr), the
-- package's special offers with values (FlgPLSpoStr) and those linked to the hotel
-- (HotPLSpoStr). A rule counts when today lies within its sale period (p_SaleAsStored: compared
-- as stored, else by date parts) and its period overlaps the window; a NULL window matches
-- nothing. Entries are joined by ";" in RecID order, their fields by "_"; a NULL field is empty
-- text, so no entry is lost; no entry gives NULL. The bookkeeping and the change searches both
-- build their signatures here, so that stored and current texts compare.
create or replace function pg_temp.BuildSignatures(
  p_CatPackID integer, p_Hotel text, p_MinCheckIn timestamp, p_MaxCheckIn timestamp,
  p_Today timestamp, p_EBMarket text, p_WithEB integer, p_SaleAsStored boolean,
  p_NeedHotelRow boolean,
  out EBStr text, out KBStr text, out FlgPLSpoStr text, out HotPLSpoStr text)
language sql stable as $$
  select
    case when p_WithEB = 1 then
      (select string_agg(pe.RecID::text
                         || '_' || coalesce(to_char(pe.SaleBegDate, 'YYYY-MM-DD'), '')
                         || '_' || coalesce(to_char(pe.SaleEndDate, 'YYYY-MM-DD'), '')
                         || '_' || coalesce(to_char(pe.ResBegDate, 'YYYY-MM-DD'), '')
                         || '_' || coalesce(to_char(pe.ResEndDate, 'YYYY-MM-DD'), '')
                         || '_' || coalesce(pe.MinDay, 0)::text
                         || '_' || coalesce(pe.MaxDay, 999)::text
                         || '_' || coalesce(pe.DoW, '')
                         || '_' || coalesce(pg_temp.StrPct(pe.PasEBPer), ''),
                         ';' order by pe.RecID)
       from PasEBPer pe
       join PasEB e on e.RecID = pe.PasEBID
       where e.Market = p_EBMarket and e.OwnerMarket = p_EBMarket
         and exists (select 1 from PasEBHot h where h.PasEBID = e.RecID and h.Hotel = p_Hotel)
         and (not p_NeedHotelRow or exists (select 1 from Hotel ho where ho.Code = p_Hotel))
         and pg_temp.InSalePeriod(pe.SaleBegDate, pe.SaleEndDate, p_Today, p_SaleAsStored)
         and p_MinCheckIn <= pe.ResEndDate and p_MaxCheckIn >= pe.ResBegDate)
    end,
    (select string_agg(f.RecID::text
                       || '_' || coalesce(to_char(f.SaleBegDate, 'YYYY-MM-DD'), '')
                       || '_' || coalesce(to_char(f.SaleEndDate, 'YYYY-MM-DD'), '')
                       || '_' || coalesce(to_char(f.BegDate, 'YYYY-MM-DD'), '')
                       || '_' || coalesce(to_char(f.EndDate, 'YYYY-MM-DD'), '')
                       || '_' || coalesce(f.AccomDays, '')
                       || '_' || coalesce(f.MinDay, 0)::text
                       || '_' || coalesce(f.MaxDay, 999)::text
                       || '_' || coalesce(f.Room, '')
                       || '_' || coalesce(f.Board, '')
                       || '_' || pg_temp.StrPct(coalesce(f.SupPer, 0)),
                       ';' order by f.RecID)
     from HotelFeed f
     where f.Hotel = p_Hotel and f.ForSale = 1
       and pg_temp.InSalePeriod(f.SaleBegDate, f.SaleEndDate, p_Today, p_SaleAsStored)
       and p_MinCheckIn <= f.EndDate and p_MaxCheckIn >= f.BegDate),
    spo.FlgPLSpoStr, spo.HotPLSpoStr
  -- The package's special offers are read once: those with values and those linked to the
  -- hotel are two filters over the same entries.
  from (select
          string_agg(e.Entry, ';' order by s.RecID)
            filter (where exists (select 1 from CatPriceSPOVal v where v.SpoID = s.RecID))
            as FlgPLSpoStr,
          string_agg(e.Entry, ';' order by s.RecID)
            filter (where exists (select 1 from CatHotelSpo hs
                                  where hs.SpoID = s.RecID and hs.Hotel = p_Hotel))
            as HotPLSpoStr
        from CatPriceSPO s
        cross join lateral (
          select s.RecID::text
                 || '_' || coalesce(to_char(s.SaleBegDate, 'YYYY-MM-DD'), '')
                 || '_' || coalesce(to_char(s.SaleEndDate, 'YYYY-MM-DD'), '')
                 || '_' || coalesce(to_char(s.ResBegDate, 'YYYY-MM-DD'), '')
                 || '_' || coalesce(to_char(s.ResEndDate, 'YYYY-MM-DD'), '')
                 || '_' || coalesce(s.ValDays, '') as Entry) e
        where s.PriceListNo = p_CatPackID
          and pg_temp.InSalePeriod(s.SaleBegDate, s.SaleEndDate, p_Today, p_SaleAsStored)
          and p_MinCheckIn <= s.ResEndDate and p_MaxCheckIn >= s.ResBegDate) spo
$$;
