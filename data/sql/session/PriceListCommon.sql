-- Session functions shared by the price-list templates (the pair searches, the bookkeeping and
-- the price lists themselves). Installed into a session's temporary schema by the first template
-- that names this script; called always as pg_temp.<name>.

-- The start tag of an element that xmlelement built without content ("<Room a=\"1\"/>" gives
-- "<Room a=\"1\">"): attribute values never hold a raw ">", so the text ends in "/>".
create or replace function pg_temp.StartTag(p_Element xml) returns text
language sql immutable as $$
  select left(p_Element::text, -2) || '>'
$$;

-- Whether a day string (Monday first) allows a date.
create or replace function pg_temp.DayAllowed(p_Days text, p_Date timestamp) returns boolean
language sql immutable as $$
  select substr(p_Days, extract(isodow from p_Date)::int, 1) = '1'
$$;

-- The sum of a child rule's prices of one age group at the positions p_First to
-- p_First + p_Count - 1; 0 when the group counts no child or a position lies beyond the fourth.
create or replace function pg_temp.ChdPositionSum(p_N1 numeric, p_N2 numeric, p_N3 numeric,
                                                  p_N4 numeric, p_First integer,
                                                  p_Count integer)
returns numeric
language sql immutable as $$
  select case
    when p_Count <= 0 or p_First + p_Count - 1 > 4 then 0::numeric
    else case when p_First <= 1 then p_N1 else 0 end
       + case when p_First <= 2 and p_First + p_Count - 1 >= 2 then p_N2 else 0 end
       + case when p_First <= 3 and p_First + p_Count - 1 >= 3 then p_N3 else 0 end
       + case when p_First + p_Count - 1 >= 4 then p_N4 else 0 end
  end
$$;

-- A finished document without the characters that XML 1.0 forbids. PostgreSQL writes U+FFFE and
-- U+FFFF in attribute values as the references of their three UTF-8 bytes; those go as well. The
-- pass runs only when the text holds one of them, so a clean document is returned as it is.
create or replace function pg_temp.XmlSafe(p_Doc text) returns text
language plpgsql immutable as $$
begin
  if p_Doc ~ ('[' || chr(1) || '-' || chr(8) || chr(11) || chr(12) || chr(14) || '-' || chr(31)
              || chr(65534) || chr(65535) || ']|&#xEF;&#xBF;&#xB[EF];') then
    return replace(replace(translate(p_Doc,
             chr(1) || chr(2) || chr(3) || chr(4) || chr(5) || chr(6) || chr(7) || chr(8)
             || chr(11) || chr(12) || chr(14) || chr(15) || chr(16) || chr(17) || chr(18)
             || chr(19) || chr(20) || chr(21) || chr(22) || chr(23) || chr(24) || chr(25)
             || chr(26) || chr(27) || chr(28) || chr(29) || chr(30) || chr(31) || chr(65534)
             || chr(65535), ''),
           '&#xEF;&#xBF;&#xBE;', ''), '&#xEF;&#xBF;&#xBF;', '');
  end if;
  return p_Doc;
end
$$;

-- The packages whose price list the back office is rebuilding: it holds the session advisory
-- lock (class 1347175001, the package id, sub-id 2) in database p_DBName while it works, and the
-- searches skip those packages.
create or replace function pg_temp.BusyPackages(p_DBName text)
returns table (CatPackID bigint)
language sql stable as $$
  select l.objid::bigint
  from pg_locks l
  where l.locktype = 'advisory' and l.classid = 1347175001 and l.objsubid = 2 and l.granted
    and l.database = (select d.oid from pg_database d where d.datname = p_DBName)
$$;

-- The stay window of a package and hotel: the first and the last check-in of its active prices
-- (one row; both NULL when it has none).
create or replace function pg_temp.StayWindow(p_CatPackID integer, p_Hotel text)
returns table (MinCheckIn timestamp, MaxCheckIn timestamp)
language sql stable as $$
  select min(pp.CheckIn), max(pp.CheckIn)
  from CatPriceA pa
  join CatPriceP pp on pp.CatPackID = pa.CatPackID and pp.PriceAID = pa.RecNo
  where pa.CatPackID = p_CatPackID and pa.Hotel = p_Hotel
    and (pa.Status is null or pa.Status = 1)
$$;

-- Makes the session table pg_temp.Flights ready for the next package: created in a new session,
-- else emptied. It stays, so that the statements that read it keep their plans; rows are
-- deleted, and only when the dead rows of a long session pass about 1 MB is it truncated (which
-- makes those statements plan again once).
create or replace function pg_temp.EmptyFlights() returns void
language plpgsql volatile as $$
begin
  if to_regclass('pg_temp.Flights') is null then
    create temp table pg_temp.Flights (
      Flight               varchar(10),
      DepAir               varchar(5),
      ArrAir               varchar(5),
      DepCity              varchar(400),
      ArrCity              varchar(400),
      Date                 timestamp(0),
      DepTime              varchar(8),
      ArrTime              varchar(8),
      AirLine              varchar(10),
      AirLineName          varchar(400),
      LatinAirLineName     varchar(30),
      AirLineCarCode       varchar(3),
      Airport              varchar(5),
      AirPortName          varchar(400),
      LatinAirPortName     varchar(30),
      AirportCity          integer,
      AirportCityCode      varchar(10),
      AirportCityName      varchar(400),
      AirportCityLatinName varchar(30),
      Direction            varchar(10)
    );
    create index MyIndex on pg_temp.Flights (Flight, Date);
  elsif pg_relation_size('pg_temp.Flights') > 1048576 then
    truncate pg_temp.Flights;
  else
    delete from pg_temp.Flights;
  end if;
end
$$;

-- What the documents look up again and again in the back office (local names, the country of a
-- location, a location's name), kept for the session: each is asked of the back office once, and
-- the cache is emptied when a run starts (ForgetLookups, by the pair searches), so that a name
-- changed during a long run is seen by the next run. Kind 1 local name (ID a name id, Code the
-- language or market), 2 country (ID a location, the value its RecID), 3 location name.
create temp table if not exists pg_temp.Lookups (
  Kind smallint, ID integer, Code text, Value text,
  primary key (Kind, ID, Code)
);

create or replace function pg_temp.Lookup(p_Kind smallint, p_ID integer, p_Code text)
returns text
language plpgsql volatile as $$
declare
  v_Value text;
  v_Kept boolean := p_ID is not null and p_Code is not null;
begin
  if v_Kept then
    select l.Value into v_Value from pg_temp.Lookups l
    where l.Kind = p_Kind and l.ID = p_ID and l.Code = p_Code;
    if found then
      return v_Value;
    end if;
  end if;
  v_Value := case p_Kind when 1 then dbo.FindLocalName(p_ID, p_Code)
                         when 2 then dbo.GetCountry(p_ID)::text
                         else dbo.ufn_GetLocationName(p_ID) end;
  if v_Kept then
    insert into pg_temp.Lookups values (p_Kind, p_ID, p_Code, v_Value);
  end if;
  return v_Value;
end
$$;

-- dbo.FindLocalName, dbo.GetCountry and dbo.ufn_GetLocationName through the session's cache.
create or replace function pg_temp.LocalName(p_NameID integer, p_Code text) returns text
language sql volatile as $$
  select pg_temp.Lookup(1::smallint, p_NameID, p_Code)
$$;

create or replace function pg_temp.Country(p_Location integer) returns integer
language sql volatile as $$
  select pg_temp.Lookup(2::smallint, p_Location, '')::integer
$$;

create or replace function pg_temp.LocationName(p_Location integer) returns text
language sql volatile as $$
  select pg_temp.Lookup(3::smallint, p_Location, '')
$$;

-- Empties the look-up cache; the pair searches call it, since every run starts with its search.
create or replace function pg_temp.ForgetLookups() returns void
language sql volatile as $$
  delete from pg_temp.Lookups
$$;

-- The early-booking rule lines that can apply to a hotel's prices of holiday package p_HolPack
-- sold by operator p_Operator in market p_Market (as owner and as seller): the rules with a
-- hotel row for p_Hotel that name the holiday package, a group of packages (GrpHolPackDet, type
-- 'P') holding it, or neither a package nor a group that has members; their lines on sale on
-- p_Today whose reservation range has not ended. One row per rule line and hotel row.
create or replace function pg_temp.EBRuleLines(p_Hotel text, p_HolPack text, p_Market text,
                                               p_Operator text, p_Today timestamp)
returns table (RuleID integer, LineID integer, Room varchar(10), Board varchar(10),
               HolPack varchar(10), HolPackGrp varchar(10), CrtDate timestamp,
               SaleBegDate timestamp, SaleEndDate timestamp, ResBegDate timestamp,
               ResEndDate timestamp, MinDay integer, MaxDay integer, DoW varchar(7),
               PasEBPer numeric(5,2), CinAccom smallint)
language sql stable as $$
  select e.RecID, pe.RecID, h.Room, h.Board, e.HolPack, e.HolPackGrp, e.CrtDate,
         pe.SaleBegDate, pe.SaleEndDate, pe.ResBegDate, pe.ResEndDate, pe.MinDay, pe.MaxDay,
         pe.DoW, pe.PasEBPer, pe.CinAccom
  from PasEB e
  join PasEBPer pe on pe.PasEBID = e.RecID
  join PasEBHot h on h.PasEBID = e.RecID and h.Hotel = p_Hotel
  where e.OwnerOperator = p_Operator and e.Operator = p_Operator
    and e.OwnerMarket = p_Market and e.Market = p_Market
    and (e.HolPack = p_HolPack
         or exists (select 1 from GrpHolPackDet g
                    where g.GrpType = 'P' and g.GrpCode = e.HolPackGrp and g.HolPack = p_HolPack)
         or (coalesce(e.HolPack, '') = ''
             and not exists (select 1 from GrpHolPackDet g
                             where g.GrpType = 'P' and g.GrpCode = e.HolPackGrp)))
    and pe.SaleBegDate <= p_Today and p_Today <= pe.SaleEndDate
    and pe.ResEndDate >= p_Today
$$;

-- The package offer of each key in p_Keys, a JSON array of key rows (KeyID, PriceListNo,
-- CheckIn, Night, Hotel, Room, Accom, Board, HotelCity, HotCat, PLDepFlight; Room and Accom ''
-- where the offers name none): the first value by the offer's ranking among the offers of
-- holiday package p_HolPack for the key's price list or for all its packages (PriceListNo 0),
-- on sale on p_Now, for the check-in and its week day, through no agency or agency group, whose
-- values fit the check-in, stay, room and accommodation (empty fits all) and, when p_ByBoard,
-- the board, and whose hotel and flight conditions are absent or hold. A key without an offer
-- has no row.
create or replace function pg_temp.PackageOffers(p_HolPack text, p_Now timestamp,
                                                 p_ByBoard boolean, p_Keys jsonb)
returns table (KeyID bigint, SpoPer numeric, AdlVal numeric, ExtB1Val numeric,
               ExtB2Val numeric, ChdGrp1Val numeric, ChdGrp2Val numeric, ChdGrp3Val numeric,
               ChdGrp4Val numeric, PasEBValid smallint)
language sql stable as $$
  with Keys as materialized (
    select * from jsonb_to_recordset(p_Keys)
      as k (KeyID bigint, PriceListNo integer, CheckIn timestamp, Night integer, Hotel text,
            Room text, Accom text, Board text, HotelCity integer, HotCat text, PLDepFlight text)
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
  )
  select distinct on (k.KeyID) k.KeyID, o.SpoPer, o.AdlVal, o.ExtB1Val, o.ExtB2Val,
         o.ChdGrp1Val, o.ChdGrp2Val, o.ChdGrp3Val, o.ChdGrp4Val, o.PasEBValid
  from Keys k
  join Offers o
    on o.PriceListNo = k.PriceListNo and o.CheckIn = k.CheckIn
   and k.Night between coalesce(o.MinNight, 0) and coalesce(o.MaxNight, 999)
   and (coalesce(o.Room, '') = '' or o.Room = k.Room)
   and (coalesce(o.Accom, '') = '' or o.Accom = k.Accom)
   and (not p_ByBoard or coalesce(o.Board, '') = '' or o.Board = k.Board)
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
           hc.HotLocation desc nulls last, fc.Service collate "C" desc nulls last, o.ValID desc
$$;
