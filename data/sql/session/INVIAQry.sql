-- The INVIA price list of one group (hotel, holiday package, market, operator): pg_temp.INVIAQry
-- prices it with the pricing steps of the group price lists (MerlinQry's session script, whose
-- working tables it shares) and INVIA's own rules: early-booking periods chosen without the
-- board, package offers looked up here by key (board included), a child group's offer amount
-- once per child, the adult price scaled with the kick-back and the early-booking discount, the
-- adults always in the label, the package category's name as TermType, and each hotel reference
-- holding a placeholder for the presentations and the hotel's photos. Needs the Common,
-- PriceListCommon and MerlinQry session functions.

-- Fills ZZZ with the package offer of each key of the rows of GroupXXX with special offers, and
-- applies the offers (GroupApplyOffers, board included, child amounts per child). A key is a
-- price list, check-in, stay, hotel, board, the hotel's city and category, departure flight, and
-- the room and accommodation when an offer value names one; rows without a departure flight
-- have none. The offer of a key is the first value by the offer's ranking among the offers of
-- holiday package p_HolPack for that price list or for all (PriceListNo 0), on sale on p_Now,
-- for the check-in and its week day, through no agency or agency group, whose values fit the
-- check-in, stay, room, accommodation and board (empty fits all) and whose hotel and flight
-- conditions are absent or hold. Sale date p_Now.
create or replace function pg_temp.INVIAOffers(p_Hotel text, p_HolPack text, p_Now timestamp)
returns void
language plpgsql volatile as $$
declare
  v_HasRoom boolean;
  v_HasAccom boolean;
begin
  if not exists (select 1 from pg_temp.GroupXXX where PLSpoExists = 1) then
    return;
  end if;
  select k.HasRoom, k.HasAccom into v_HasRoom, v_HasAccom from pg_temp.GroupOfferKeys() k;

  insert into pg_temp.ZZZ (
    PriceListNo, CheckIn, Night, Hotel, Room, Accom, HotelCity, HotCat, PLDepFlight,
    SpoPer, SpoAdlVal, SpoExtB1Val, SpoExtB2Val, SpoChdGrp1Val, SpoChdGrp2Val, SpoChdGrp3Val,
    SpoChdGrp4Val, SpoFlightTot, PasEBValidFlight, EBFlightValid, EBHotelValid, Board)
  with Keys as materialized (
    select row_number() over () as KeyID, k.*
    from (select distinct x.PriceListNo, x.CheckIn, x.Night, x.Hotel,
                 case when v_HasRoom then x.Room else '' end as Room,
                 case when v_HasAccom then x.Accom else '' end as Accom,
                 x.Board, x.HotelCity, x.HotCat, x.PLDepFlight
          from pg_temp.GroupXXX x
          where x.PLSpoExists = 1 and x.PLDepFlight is not null) k
  ),
  Offers as materialized (
    -- The offer values that can apply to each price list and check-in of the keys.
    select d.PriceListNo, d.CheckIn, s.RecID as SpoID, s.RegDate, s.Agency, s.AgencyGrp,
           s.SaleResource, s.PasEBValid, v.RecID as ValID, v.Room, v.Accom, v.Board,
           v.MinNight, v.MaxNight, v.SpoPer, v.AdlVal, v.ExtB1Val, v.ExtB2Val, v.ChdGrp1Val,
           v.ChdGrp2Val, v.ChdGrp3Val, v.ChdGrp4Val
    from (select distinct k.PriceListNo, k.CheckIn from Keys k) d
    join CatPriceSPO s
      on s.HolPack = p_HolPack and (s.PriceListNo = d.PriceListNo or s.PriceListNo = 0)
     and s.ResBegDate <= d.CheckIn and d.CheckIn <= s.ResEndDate
    join CatPriceSPOVal v
      on v.SpoID = s.RecID and v.CheckIn1 <= d.CheckIn and d.CheckIn <= v.CheckIn2
    where s.SaleBegDate <= p_Now and p_Now <= s.SaleEndDate
      and pg_temp.DayAllowed(s.ValDays, d.CheckIn)
      and coalesce(s.Agency, '') = '' and coalesce(s.AgencyGrp, '') = ''
  ),
  Best as (
    select distinct on (k.KeyID) k.KeyID, o.SpoPer, o.AdlVal, o.ExtB1Val, o.ExtB2Val,
           o.ChdGrp1Val, o.ChdGrp2Val, o.ChdGrp3Val, o.ChdGrp4Val, o.PasEBValid
    from Keys k
    join Offers o
      on o.PriceListNo = k.PriceListNo and o.CheckIn = k.CheckIn
     and k.Night between coalesce(o.MinNight, 0) and coalesce(o.MaxNight, 999)
     and (coalesce(o.Room, '') = '' or o.Room = k.Room)
     and (coalesce(o.Accom, '') = '' or o.Accom = k.Accom)
     and (coalesce(o.Board, '') = '' or o.Board = k.Board)
    left join CatPriceSPOSer hc on hc.SpoID = o.SpoID and hc.SpoValID = o.ValID and hc.ST = 0
    left join CatPriceSPOSer fc on fc.SpoID = o.SpoID and fc.SpoValID = o.ValID and fc.ST = 1
    where (hc.SpoID is null
           or ((coalesce(hc.Service, '') = '' or hc.Service = k.Hotel)
               and (hc.HotLocation is null or hc.HotLocation = k.HotelCity)
               and (coalesce(hc.HotCat, '') = '' or hc.HotCat = k.HotCat)))
      and (fc.SpoID is null or coalesce(fc.Service, '') = '' or fc.Service = k.PLDepFlight)
    order by k.KeyID, o.RegDate desc nulls last, o.Agency collate "C" desc nulls last,
             o.AgencyGrp collate "C" desc nulls last, o.SaleResource collate "C" desc nulls last,
             o.Room collate "C" desc nulls last, o.Accom collate "C" desc nulls last,
             hc.Service collate "C" desc nulls last, hc.HotCat collate "C" desc nulls last,
             hc.HotLocation desc nulls last, fc.Service collate "C" desc nulls last,
             o.ValID desc
  )
  select k.PriceListNo, k.CheckIn, k.Night, k.Hotel, k.Room, k.Accom, k.HotelCity, k.HotCat,
         k.PLDepFlight, coalesce(b.SpoPer, 0), coalesce(b.AdlVal, 0), coalesce(b.ExtB1Val, 0),
         coalesce(b.ExtB2Val, 0), coalesce(b.ChdGrp1Val, 0), coalesce(b.ChdGrp2Val, 0),
         coalesce(b.ChdGrp3Val, 0), coalesce(b.ChdGrp4Val, 0), 0, coalesce(b.PasEBValid, 1),
         pg_temp.PlanPaysEB(k.PriceListNo, 'FLIGHT'), pg_temp.PlanPaysEB(k.PriceListNo, 'HOTEL'),
         k.Board
  from Keys k
  left join Best b on b.KeyID = k.KeyID;

  perform pg_temp.GroupApplyOffers(p_Hotel, p_Now, v_HasRoom, v_HasAccom, true, true);
end
$$;

-- What each hotel reference holds: the placeholder ReplaceStr > ReplaceStr ReplaceStr="ReplaceStr"
-- that the worker replaces with the hotel's presentations (only while the back office has any
-- facility row), then Photos with one Photo per name in pg_temp.FileList (the worker's list of
-- the hotel's large photos, read when it exists), p_Url || p_HotelRecId || '/' || the name, in
-- byte order; NULL when there is neither.
create or replace function pg_temp.INVIAHotelContent(p_Url text, p_HotelRecId integer)
returns xml
language plpgsql volatile as $$
declare
  v_Photos xml;
begin
  if to_regclass('pg_temp.FileList') is not null then
    -- Dynamic, since the worker drops and creates the table between calls.
    execute 'select xmlelement(name "Photos",
                      xmlagg(xmlelement(name "Photo",
                               xmlattributes($1 || $2 || ''/'' || f.Line as "Photo"))
                             order by f.Line collate "C"))
             from pg_temp.FileList f
             where f.Line is not null
             having count(*) > 0'
      into v_Photos using p_Url, p_HotelRecId::text;
  end if;
  return xmlconcat(
    case when exists (select 1 from HotelFacility) then
      xmlelement(name "ReplaceStr",
                 xmlelement(name "ReplaceStr", xmlattributes('ReplaceStr' as "ReplaceStr")))
    end,
    v_Photos);
end
$$;

-- Prices the group (hotel p_Hotel, holiday package p_HolPack, market p_Market, operator
-- p_Operator) over the catalogue packages p_Packs and returns the document with hasEB (1 when a
-- price carries an early-booking percentage) and hasPrice (0, with no document, when the group
-- has no price line). p_hasEB and p_hasPrice are the caller's in-out start values; both are set
-- here. The photos are those of pg_temp.FileList under p_ImageFilesUrl || p_HotelRecId || '/';
-- the list is dropped once the document is built.
create or replace function pg_temp.INVIAQry(
  p_Hotel text, p_HolPack text, p_Market text, p_Operator text, p_ImageFilesUrl text,
  p_HotelRecId integer, p_hasEB smallint, p_hasPrice smallint, p_Packs integer[])
returns table (doc text, "hasEB" smallint, "hasPrice" smallint)
language plpgsql volatile
-- As MerlinQry: statements planned for one call, the price table sorted in memory.
set jit = off
set work_mem = '64MB'
as $$
declare
  v_hasEB smallint := pg_temp.GroupPricing(p_Hotel, p_HolPack, p_Market, p_Operator, p_Packs, 0,
                                           true);
  v_Doc text;
begin
  if v_hasEB is null then
    return query select null::text, 0::smallint, 0::smallint;
    return;
  end if;
  v_Doc := pg_temp.MerlinDocument(p_Hotel,
                                  pg_temp.INVIAHotelContent(p_ImageFilesUrl, p_HotelRecId),
                                  true);
  drop table if exists pg_temp.FileList;
  return query select v_Doc, v_hasEB, 1::smallint;
end
$$;
