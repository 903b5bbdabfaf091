-- The INVIA price list of one group (hotel, holiday package, market, operator): pg_temp.INVIAQry
-- prices it with pg_temp.GroupPricing (MerlinQry's session script, whose working tables it
-- shares) under INVIA's own rules: early-booking periods chosen without the board, package
-- offers looked up by key with the board (INVIAOfferKeys), a child group's offer amount once per
-- child, the adult price scaled with the kick-back and the early-booking discount, the adults
-- always in the label, the package category's name as TermType; each hotel reference holds a
-- placeholder for the presentations and the hotel's photos. Needs the Common, PriceListCommon
-- and MerlinQry session functions.

-- Fills ZZZ with the package offer of each key of the rows of GroupXXX with special offers
-- (pg_temp.PackageOffers, boards tested): a price list, check-in, stay, hotel, board, the
-- hotel's city and category, departure flight, and the room and accommodation when p_HasRoom,
-- p_HasAccom (an offer value names one); rows without a departure flight have none. Offers of
-- holiday package p_HolPack on sale on p_Now.
create or replace function pg_temp.INVIAOfferKeys(p_HolPack text, p_Now timestamp,
                                                  p_HasRoom boolean, p_HasAccom boolean)
returns void
language plpgsql volatile as $$
begin
  insert into pg_temp.ZZZ (
    PriceListNo, CheckIn, Night, Hotel, Room, Accom, HotelCity, HotCat, PLDepFlight,
    SpoPer, SpoAdlVal, SpoExtB1Val, SpoExtB2Val, SpoChdGrp1Val, SpoChdGrp2Val, SpoChdGrp3Val,
    SpoChdGrp4Val, SpoFlightTot, PasEBValidFlight, EBFlightValid, EBHotelValid, Board)
  with Keys as materialized (
    select row_number() over () as KeyID, k.*
    from (select distinct x.PriceListNo, x.CheckIn, x.Night, x.Hotel,
                 case when p_HasRoom then x.Room else '' end as Room,
                 case when p_HasAccom then x.Accom else '' end as Accom,
                 x.Board, x.HotelCity, x.HotCat, x.PLDepFlight
          from pg_temp.GroupXXX x
          where x.PLSpoExists = 1 and x.PLDepFlight is not null) k
  )
  select k.PriceListNo, k.CheckIn, k.Night, k.Hotel, k.Room, k.Accom, k.HotelCity, k.HotCat,
         k.PLDepFlight, coalesce(b.SpoPer, 0), coalesce(b.AdlVal, 0), coalesce(b.ExtB1Val, 0),
         coalesce(b.ExtB2Val, 0), coalesce(b.ChdGrp1Val, 0), coalesce(b.ChdGrp2Val, 0),
         coalesce(b.ChdGrp3Val, 0), coalesce(b.ChdGrp4Val, 0), 0, coalesce(b.PasEBValid, 1),
         pg_temp.PlanPaysEB(k.PriceListNo, 'FLIGHT'), pg_temp.PlanPaysEB(k.PriceListNo, 'HOTEL'),
         k.Board
  from Keys k
  left join pg_temp.PackageOffers(p_HolPack, p_Now, true,
                                  (select jsonb_agg(j) from Keys j)) b on b.KeyID = k.KeyID;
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

-- The worker's list of the hotel's large photos for one attempt: pg_temp.FileList (private to
-- the session, so no other user of the database can put photo links into a document between
-- its filling and its reading) made if INVIAQry has dropped it, emptied of a list that a failed
-- attempt left, and filled with the names of p_Lines, one a line (a name never holds a line
-- feed). One call, one round trip. A name is at most 255 bytes (the file system's limit), so
-- varchar(255) cuts none, and the table needs no TOAST table: each attempt creates and INVIAQry
-- removes one relation instead of three, which in a session that holds many cached plans costs
-- about a millisecond each.
create or replace function pg_temp.INVIAFileList(p_Lines text)
returns void
language plpgsql volatile as $$
begin
  create temporary table if not exists pg_temp.FileList (Line varchar(255));
  delete from pg_temp.FileList;
  insert into pg_temp.FileList (Line) select unnest(string_to_array(p_Lines, chr(10)));
end
$$;

-- The INVIA price list of the group (hotel p_Hotel, holiday package p_HolPack, market p_Market,
-- operator p_Operator) over the catalogue packages p_Packs: the document, hasEB and hasPrice as
-- GroupQry returns them, the photos those of pg_temp.FileList under p_ImageFilesUrl ||
-- p_HotelRecId || '/'. p_hasEB and p_hasPrice are the caller's in-out start values; both are set
-- here. The photo list is dropped at the end: the worker lists the photos again before each
-- attempt.
create or replace function pg_temp.INVIAQry(
  p_Hotel text, p_HolPack text, p_Market text, p_Operator text, p_ImageFilesUrl text,
  p_HotelRecId integer, p_hasEB smallint, p_hasPrice smallint, p_Packs integer[])
returns table (doc text, "hasEB" smallint, "hasPrice" smallint)
language plpgsql volatile as $$
begin
  return query select * from pg_temp.GroupQry(p_Hotel, p_HolPack, p_Market, p_Operator, p_Packs,
                                               0, true, p_ImageFilesUrl, p_HotelRecId);
  drop table if exists pg_temp.FileList;
end
$$;
