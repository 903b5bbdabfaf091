-- Session functions shared by the price-list templates (the pair searches, the bookkeeping and
-- the price lists themselves). Installed into a session's temporary schema by the first template
-- that names this script; called always as pg_temp.<name>.

-- The start tag of an element that xmlelement built without content ("<Room a=\"1\"/>" gives
-- "<Room a=\"1\">"): attribute values never hold a raw ">", so the text ends in "/>".
create or replace function pg_temp.StartTag(p_Element xml) returns text
language sql immutable as $$
  select left(p_Element::text, -2) || '>'
$$;

-- One price row's part of a price-list body of levels PriceList / Hotel / Room / Date / Price:
-- the start tags of the levels that start at the row (p_NewList .. p_NewDate; a level above
-- starts those below), the row's Price element p_Price, then the end tags of the levels that end
-- after it (p_EndDate .. p_EndList). p_List, p_Room and p_Date are the levels' elements with
-- their attributes and no content; the Hotel element is the same in every list. PostgreSQL
-- inlines it, so an element is built only for a row where its level starts.
create or replace function pg_temp.LevelText(
  p_NewList boolean, p_NewHotel boolean, p_NewRoom boolean, p_NewDate boolean,
  p_EndList boolean, p_EndHotel boolean, p_EndRoom boolean, p_EndDate boolean,
  p_List xml, p_Hotel text, p_HotelCountry integer, p_HotelCity integer, p_Room xml,
  p_Date xml, p_Price xml)
returns text
language sql stable as $$
  select case when p_NewList then pg_temp.StartTag(p_List) else '' end
         || case when p_NewList or p_NewHotel then
              pg_temp.StartTag(xmlelement(name "Hotel",
                xmlattributes(p_Hotel as "Hotel", p_HotelCountry as "Country",
                              p_HotelCity as "City")))
            else '' end
         || case when p_NewList or p_NewHotel or p_NewRoom then pg_temp.StartTag(p_Room)
                 else '' end
         || case when p_NewList or p_NewHotel or p_NewRoom or p_NewDate then
              pg_temp.StartTag(p_Date)
            else '' end
         || p_Price::text
         || case when p_EndDate then '</Date>' else '' end
         || case when p_EndRoom then '</Room>' else '' end
         || case when p_EndHotel then '</Hotel>' else '' end
         || case when p_EndList then '</PriceList>' else '' end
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

-- Turns the working tables p_Tables, which the caller has just created without an ON COMMIT
-- action, into tables whose rows go at the end of each transaction (on commit delete rows) and
-- whose columns are all stored in the row (storage plain), so that they have no TOAST table.
-- PostgreSQL empties every such table of a session at each commit that touched a temporary
-- table; for a table with a TOAST table that is a truncation of both and a new index on the
-- TOAST table, each time, which costs more than a small price list. A row must then fit in a
-- page (8 kB); working-table rows are a few hundred bytes. The names are the callers' own
-- literals (lower-cased, as unquoted names are).
create or replace function pg_temp.MakeWorkTables(p_Tables text[]) returns void
language plpgsql volatile as $$
declare
  v_Table text;
  v_Column name;
begin
  foreach v_Table in array p_Tables loop
    v_Table := lower(v_Table);
    execute format('alter table pg_temp.%I rename to %I', v_Table, v_Table || '_shape');
    for v_Column in
      select a.attname from pg_attribute a
      where a.attrelid = format('pg_temp.%I', v_Table || '_shape')::regclass
        and a.attnum > 0 and not a.attisdropped and a.attstorage <> 'p'
    loop
      execute format('alter table pg_temp.%I alter column %I set storage plain',
                     v_Table || '_shape', v_Column);
    end loop;
    execute format('create temp table %I (like pg_temp.%I including storage) '
                   'on commit delete rows', v_Table, v_Table || '_shape');
    execute format('drop table pg_temp.%I', v_Table || '_shape');
  end loop;
end
$$;

-- What the documents look up again and again in the back office (local names, the country of a
-- location, a location's name), kept for the session: each is asked of the back office once, and
-- the cache is emptied when a run starts (ForgetLookups, by the pair searches), so that a name
-- changed during a long run is seen by the next run. Kind 1 local name (ID a name id, Code the
-- language or market), 2 country (ID a location, the value its RecID), 3 location name. A NULL
-- argument is kept too (items without a name id are as frequent as the others): the kind
-- plus 10 for a NULL ID (kept as 0), plus 20 for a NULL Code (kept as '').
create temp table if not exists pg_temp.Lookups (
  Kind smallint, ID integer, Code text, Value text,
  primary key (Kind, ID, Code)
);

create or replace function pg_temp.Lookup(p_Kind smallint, p_ID integer, p_Code text)
returns text
language plpgsql volatile as $$
declare
  v_Value text;
  v_Kind smallint := p_Kind + case when p_ID is null then 10 else 0 end
                            + case when p_Code is null then 20 else 0 end;
begin
  select l.Value into v_Value from pg_temp.Lookups l
  where l.Kind = v_Kind and l.ID = coalesce(p_ID, 0) and l.Code = coalesce(p_Code, '');
  if found then
    return v_Value;
  end if;
  v_Value := case p_Kind when 1 then dbo.FindLocalName(p_ID, p_Code)
                         when 2 then dbo.GetCountry(p_ID)::text
                         else dbo.ufn_GetLocationName(p_ID) end;
  insert into pg_temp.Lookups values (v_Kind, coalesce(p_ID, 0), coalesce(p_Code, ''), v_Value);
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

-- The References element of a price list: the countries (p_HotelCountry, p_DepCountry,
-- p_ArrCountry) and cities (p_HotelCity, p_DepCity, p_ArrCity) with their Russian names, the
-- categories p_HotCats, the hotels p_Hotels (in that country and city, named in market
-- p_Market), with p_WithFlights the airlines, airports and flights of pg_temp.Flights (which is
-- read only then), and the rooms, accommodations and boards p_Rooms, p_Accoms, p_Boards with
-- their groups. A list without items is left out; "<References/>" when none has any.
create or replace function pg_temp.PriceListReferences(
  p_Market text, p_HotelCountry integer, p_HotelCity integer, p_DepCity integer,
  p_ArrCity integer, p_DepCountry integer, p_ArrCountry integer, p_Hotels text[],
  p_HotCats text[], p_Rooms text[], p_Accoms text[], p_Boards text[], p_WithFlights boolean)
returns text
language plpgsql volatile as $$
declare
  v_Before text;
  v_Flights text;
  v_After text;
begin
  with Grouped as (
    -- The rooms and the boards, each with its group (NULL when it has none).
    select 8 as ListNo, 'Rooms' as List, r.Code, r.Name, pg_temp.LocalName(r.NameID, p_Market)
             as LocalName,
           g.Code as GrpCode, g.Name as GrpName, pg_temp.LocalName(g.NameID, p_Market)
             as GrpLocalName
    from (select distinct u as Room from unnest(p_Rooms) u) k
    join Room r on r.Code = k.Room
    left join GrpRoomDet d on d.Room = r.Code
    left join GrpRoom g on g.Code = d.GrpCode
    union all
    select 10, 'Boards', b.Code, b.Name, pg_temp.LocalName(b.NameID, p_Market), g.Code, g.Name,
           pg_temp.LocalName(g.NameID, p_Market)
    from (select distinct u as Board from unnest(p_Boards) u) k
    join Board b on b.Code = k.Board
    left join GrpBoardDet d on d.Board = b.Code
    left join GrpBoard g on g.Code = d.GrpCode
  ),
  RefItems as (
    -- The items of the lists, each with its list's name and number (the order in which the
    -- document names the lists) and its place in the list.
    select 1 as ListNo, 'Countries' as List, row_number() over (order by l.RecID) as Ord,
           xmlelement(name "Country",
             xmlattributes(l.RecID as "Country", pg_temp.LocalName(l.NameID, 'RU') as "Name",
                           l.Name as "LatinName", l.Code as "Code")) as Item
    from Location l
    where l.RecID in (p_HotelCountry, p_DepCountry, p_ArrCountry)
    union all
    select 2, 'Cities', row_number() over (order by l.RecID),
           xmlelement(name "City",
             xmlattributes(l.RecID as "City", pg_temp.LocalName(l.NameID, 'RU') as "Name",
                           l.Name as "LatinName", l.Code as "Code"))
    from Location l
    where l.RecID in (p_HotelCity, p_DepCity, p_ArrCity)
    union all
    select 3, 'Categories', row_number() over (order by c.Code collate "C", c.Name collate "C"),
           xmlelement(name "Category",
             xmlattributes(c.Code as "Category", c.Name as "Name", c.Name as "LatinName"))
    from (select distinct hc.Code, hc.Name from HotelCat hc
          where hc.Code = any (p_HotCats)) c
    union all
    select 4, 'Hotels', row_number() over (order by h.Code collate "C", h.RecID),
           xmlelement(name "Hotel",
             xmlattributes(h.Code as "Hotel", pg_temp.LocalName(h.NameID, p_Market) as "Name",
                           h.Name as "LatinName", p_HotelCountry as "Country",
                           p_HotelCity as "City", h.Category as "Category"))
    from (select distinct u as Hotel from unnest(p_Hotels) u) k
    join Hotel h on h.Code = k.Hotel
    union all
    select g.ListNo, g.List,
           row_number() over (partition by g.ListNo
                              order by g.Code collate "C", g.GrpCode collate "C" nulls first),
           case when g.ListNo = 8 then
             xmlelement(name "Room",
               xmlattributes(g.Code as "Room", g.LocalName as "Name", g.Name as "LatinName",
                             g.GrpCode as "RoomGroup", g.GrpLocalName as "RoomGroupName",
                             g.GrpName as "RoomGroupLatinName"))
           else
             xmlelement(name "Board",
               xmlattributes(g.Code as "Board", g.LocalName as "Name", g.Name as "LatinName",
                             g.GrpCode as "BoardGroup", g.GrpLocalName as "BoardGroupName",
                             g.GrpName as "BoardGroupLatinName"))
           end
    from Grouped g
    union all
    select 9, 'Accommodations', row_number() over (order by a.Code collate "C"),
           xmlelement(name "Accommodation",
             xmlattributes(a.Code as "Accom", pg_temp.LocalName(a.NameID, p_Market) as "Name",
                           a.Name as "LatinName"))
    from (select distinct u as Accom from unnest(p_Accoms) u) k
    join RoomAccom a on a.Code = k.Accom
  ),
  Listed as (
    -- Each list's start tag before its first item and its end tag after its last.
    select r.ListNo, r.Ord,
           case when r.Ord = 1 then '<' || r.List || '>' else '' end || r.Item::text
           || case when r.Ord = r.Items then '</' || r.List || '>' else '' end as Part
    from (select i.*, count(*) over (partition by i.ListNo) as Items from RefItems i) r
  )
  select string_agg(l.Part, '' order by l.ListNo, l.Ord) filter (where l.ListNo < 5),
         string_agg(l.Part, '' order by l.ListNo, l.Ord) filter (where l.ListNo > 7)
    into v_Before, v_After
  from Listed l;

  if p_WithFlights then
    v_Flights := pg_temp.PriceListFlights();
  end if;
  if v_Before is null and v_Flights is null and v_After is null then
    return '<References/>';
  end if;
  return '<References>' || coalesce(v_Before, '') || coalesce(v_Flights, '')
         || coalesce(v_After, '') || '</References>';
end
$$;

-- The Airlines, Airports and Flights lists of pg_temp.Flights (NULL when it has no rows). In
-- PL/pgSQL, so that the session script installs it before the table exists.
create or replace function pg_temp.PriceListFlights() returns text
language plpgsql volatile as $$
declare
  v_Lists text;
begin
  with RefItems as (
    select 5 as ListNo, 'Airlines' as List,
           row_number() over (order by a.AirLine collate "C", a.AirLineName collate "C") as Ord,
           xmlelement(name "Airline",
             xmlattributes(a.AirLine as "AirLine", a.AirLineName as "Name",
                           a.LatinAirLineName as "LatinName", a.AirLineCarCode as "CarCode"))
             as Item
    from (select distinct f.AirLine, f.AirLineName, f.LatinAirLineName, f.AirLineCarCode
          from pg_temp.Flights f) a
    union all
    select 6, 'Airports',
           row_number() over (order by a.Airport collate "C", a.AirPortName collate "C"),
           xmlelement(name "Airport",
             xmlattributes(a.Airport as "Airport", a.AirPortName as "Name",
                           a.LatinAirPortName as "LatinName", a.AirportCity as "City",
                           a.AirportCityCode as "AirportCityCode",
                           a.AirportCityName as "AirportCityName",
                           a.AirportCityLatinName as "AirportCityLatinName"))
    from (select distinct f.Airport, f.AirPortName, f.LatinAirPortName, f.AirportCity,
                 f.AirportCityCode, f.AirportCityName, f.AirportCityLatinName
          from pg_temp.Flights f) a
    union all
    select 7, 'Flights',
           row_number() over (order by g.Flight collate "C", g.DepAir collate "C",
                                       g.ArrAir collate "C", g.DepCity collate "C",
                                       g.ArrCity collate "C", g.Direction collate "C"),
           xmlelement(name "Flight",
             xmlattributes(g.Flight as "Flight", g.DepAir as "DepAir", g.ArrAir as "ArrAir",
                           g.DepCity as "DepCity", g.ArrCity as "ArrCity",
                           g.Direction as "Direction"),
             (select xmlelement(name "FlightTimes",
                       xmlagg(xmlelement(name "FlightTime",
                                xmlattributes(t.Date as "Date", t.DepTime as "DepTime",
                                              t.ArrTime as "ArrTime"))
                              order by t.Date, t.DepTime collate "C", t.ArrTime collate "C"))
              from (select distinct f.Date, f.DepTime, f.ArrTime
                    from pg_temp.Flights f where f.Flight = g.Flight) t
              having count(*) > 0))
    from (select distinct f.Flight, f.DepAir, f.ArrAir, f.DepCity, f.ArrCity, f.Direction
          from pg_temp.Flights f) g
  )
  select string_agg(case when r.Ord = 1 then '<' || r.List || '>' else '' end || r.Item::text
                    || case when r.Ord = r.Items then '</' || r.List || '>' else '' end,
                    '' order by r.ListNo, r.Ord)
    into v_Lists
  from (select i.*, count(*) over (partition by i.ListNo) as Items from RefItems i) r;
  return v_Lists;
end
$$;

-- The label of an occupancy: "2 Adl+1 Chd(2.00-11.99)" with the market's captions p_AdlCap and
-- p_ChdCap; the adult count written whole ("12 Adl"), nothing for no adults; a group counts only
-- with children and an upper age above 0, and shows a missing lower age as 0.00.
create or replace function pg_temp.OccupancyLabel(
  p_HAdult integer, p_C1 integer, p_C2 integer, p_C3 integer, p_C4 integer,
  p_G1Age1 numeric, p_G1Age2 numeric, p_G2Age1 numeric, p_G2Age2 numeric, p_G3Age1 numeric,
  p_G3Age2 numeric, p_G4Age1 numeric, p_G4Age2 numeric, p_AdlCap text, p_ChdCap text)
returns text
-- Stable as the text conversions it uses, so that PostgreSQL inlines it into the caller.
language sql stable as $$
  select case when p_HAdult > 0 then p_HAdult::text || ' ' || p_AdlCap else '' end
         || case when p_C1 > 0 and p_G1Age2 > 0 then '+' || p_C1 || ' ' || p_ChdCap || '('
                      || coalesce(p_G1Age1, 0.00) || '-' || p_G1Age2 || ')' else '' end
         || case when p_C2 > 0 and p_G2Age2 > 0 then '+' || p_C2 || ' ' || p_ChdCap || '('
                      || coalesce(p_G2Age1, 0.00) || '-' || p_G2Age2 || ')' else '' end
         || case when p_C3 > 0 and p_G3Age2 > 0 then '+' || p_C3 || ' ' || p_ChdCap || '('
                      || coalesce(p_G3Age1, 0.00) || '-' || p_G3Age2 || ')' else '' end
         || case when p_C4 > 0 and p_G4Age2 > 0 then '+' || p_C4 || ' ' || p_ChdCap || '('
                      || coalesce(p_G4Age1, 0.00) || '-' || p_G4Age2 || ')' else '' end
$$;

-- The child rule of a price line's rule number p_RecNo in package p_CatPackID for an occupancy
-- of p_Adult adults and p_C1..p_C4 children by age group: of the rules whose counts are each 0
-- (any) or the occupancy's and whose total of children is 0 or the occupancy's, the one whose
-- five counts read as one string are greatest (each field is 0 or the occupancy's count, so the
-- string order is the order of the counts also past 9). A rule with a NULL count never fits (the
-- tests above are not true for it), so the order never meets a NULL: the TourIndex, group and
-- service-priced lists share this pick. No row without one.
create or replace function pg_temp.ChildRule(p_CatPackID integer, p_RecNo integer,
                                             p_Adult integer, p_C1 integer, p_C2 integer,
                                             p_C3 integer, p_C4 integer)
returns setof CatHotelChd
language sql stable as $$
  select r.*
  from CatHotelChd r
  where r.CatPackID = p_CatPackID and r.RecNo = p_RecNo
    and (r.Adult = 0 or r.Adult = p_Adult)
    and (r.ChdAgeG1 = 0 or r.ChdAgeG1 = p_C1) and (r.ChdAgeG2 = 0 or r.ChdAgeG2 = p_C2)
    and (r.ChdAgeG3 = 0 or r.ChdAgeG3 = p_C3) and (r.ChdAgeG4 = 0 or r.ChdAgeG4 = p_C4)
    and (r.ChdAgeG1 + r.ChdAgeG2 + r.ChdAgeG3 + r.ChdAgeG4 = 0
         or r.ChdAgeG1 + r.ChdAgeG2 + r.ChdAgeG3 + r.ChdAgeG4 = p_C1 + p_C2 + p_C3 + p_C4)
  order by (r.Adult::text || r.ChdAgeG1::text || r.ChdAgeG2::text || r.ChdAgeG3::text
            || r.ChdAgeG4::text) collate "C" desc nulls last, r.RecID
  limit 1
$$;

-- The hotel offers of hotel p_Hotel that can be the kick-back rule of a price line of check-in
-- p_CheckIn, for each room, accommodation and board (NetRoom, NetAccom, NetBoard) with a net
-- price of the offer's season on that day: for sale on p_Today, holding the check-in and its
-- week day, of a season of market p_Market. A line's rule is the first of them for its check-in,
-- room, accommodation and board that KickBackFits, by Room, Board and CrtDate descending, then
-- RecID.
create or replace function pg_temp.KickBackDays(p_Hotel text, p_Market text, p_Today timestamp,
                                                p_CheckIn timestamp)
returns table (NetRoom varchar, NetAccom varchar, NetBoard varchar,
               RecID integer, Room varchar, Board varchar, MinDay integer, MaxDay integer,
               CrtDate timestamp, PriceType smallint, CalcType smallint, AdlPrice numeric,
               SupPer numeric, EBOpt smallint, Cur varchar)
language sql stable as $$
  select n.Room, n.Accom, n.Board, f.RecID, f.Room, f.Board, f.MinDay, f.MaxDay, f.CrtDate,
         f.PriceType, f.CalcType, f.AdlPrice, f.SupPer, f.EBOpt, f.Cur
  from HotelFeed f
  join HotelSeason hs on hs.RecID = f.SeasonID and hs.Hotel = f.Hotel and hs.Market = p_Market
  join HotelNetPrice n
    on n.SeasonID = f.SeasonID and n.Hotel = p_Hotel
   and n.BegDate <= p_CheckIn and p_CheckIn <= n.EndDate
  where f.Hotel = p_Hotel and f.BegDate <= p_CheckIn and p_CheckIn <= f.EndDate
    and f.Status = 1 and f.ForSale = 1
    and f.SaleBegDate <= p_Today and p_Today <= f.SaleEndDate
    and pg_temp.DayAllowed(f.AccomDays, p_CheckIn)
$$;

-- Whether a hotel offer of KickBackDays (its stay limits p_MinDay, p_MaxDay and codes p_KBRoom,
-- p_KBBoard, an empty code matching any) fits a line of p_Night nights in room p_Room and board
-- p_Board.
create or replace function pg_temp.KickBackFits(p_MinDay integer, p_MaxDay integer,
                                                p_KBRoom text, p_KBBoard text, p_Night integer,
                                                p_Room text, p_Board text)
returns boolean
language sql immutable as $$
  select p_Night between coalesce(p_MinDay, 0) and coalesce(p_MaxDay, 999)
         and (coalesce(p_KBRoom, '') = '' or p_KBRoom = p_Room)
         and (coalesce(p_KBBoard, '') = '' or p_KBBoard = p_Board)
$$;

-- The kick-back rule of a price line of hotel p_Hotel (check-in p_CheckIn, p_Night nights, room
-- p_Room, accommodation p_Accom, board p_Board): the first hotel offer of KickBackDays that fits
-- it. No row without one.
create or replace function pg_temp.KickBackRule(p_Hotel text, p_Market text, p_Today timestamp,
                                                p_CheckIn timestamp, p_Night integer,
                                                p_Room text, p_Accom text, p_Board text)
returns table (Found boolean, PriceType smallint, CalcType smallint, AdlPrice numeric,
               SupPer numeric, EBOpt smallint, Cur varchar)
language sql stable as $$
  select true, k.PriceType, k.CalcType, k.AdlPrice, k.SupPer, k.EBOpt, k.Cur
  from pg_temp.KickBackDays(p_Hotel, p_Market, p_Today, p_CheckIn) k
  where k.NetRoom = p_Room and k.NetAccom = p_Accom and k.NetBoard = p_Board
    and pg_temp.KickBackFits(k.MinDay, k.MaxDay, k.Room, k.Board, p_Night, p_Room, p_Board)
  order by k.Room collate "C" desc nulls last, k.Board collate "C" desc nulls last,
           k.CrtDate desc nulls last, k.RecID
  limit 1
$$;

-- The early-booking rule lines of a package's prices of hotel p_Hotel (EBRuleLines), each
-- carrying the package's own holiday package p_HolPack, numbered in the order of choice of the
-- service-priced lists: Room and Board descending, HolPackGrp ascending, CrtDate, SaleBegDate,
-- ResBegDate descending, then the line's id descending. A price row takes the first that fits.
create or replace function pg_temp.PackageEBLines(p_Hotel text, p_HolPack text, p_Market text,
                                                  p_Operator text, p_Today timestamp)
returns table (ChoiceNo bigint, LineID integer, Room varchar(10), Board varchar(10),
               ResBegDate timestamp, ResEndDate timestamp, MinDay integer, MaxDay integer,
               DoW varchar(7), PasEBPer numeric(5,2))
language sql stable as $$
  select row_number() over (
           order by r.Room collate "C" desc nulls last, r.Board collate "C" desc nulls last,
                    r.HolPackGrp collate "C" asc nulls first, r.CrtDate desc nulls last,
                    r.SaleBegDate desc nulls last, r.ResBegDate desc nulls last,
                    r.LineID desc),
         r.LineID, r.Room, r.Board, r.ResBegDate, r.ResEndDate, r.MinDay, r.MaxDay, r.DoW,
         r.PasEBPer
  from pg_temp.EBRuleLines(p_Hotel, p_HolPack, p_Market, p_Operator, p_Today) r
$$;

-- The price lines of package p_CatPackId whose services include hotel p_Hotel (the lines its
-- "HOTEL" services belong to).
create or replace function pg_temp.HotelServiceLines(p_CatPackId integer, p_Hotel text)
returns table (CatPricePID integer)
language sql stable as $$
  select distinct n.CatPricePID
  from CatService s
  join CatServiceNdx n on n.CatPackID = s.CatPackID and n.ServiceRecNo = s.RecNo
  where s.CatPackID = p_CatPackId and s.ServiceType = 'HOTEL' and s.Service = p_Hotel
$$;

-- Per price line of package p_CatPackId, the summed sale prices of the package's services that
-- early booking is paid on: its plan services whose plan step (CatPackPlan by service type and
-- step) has PayPasEB 1, and its extra services whose CatPackExtSer entry has PayPasEB 1 (their
-- adult price stands for both extra beds too). NULL prices count 0; a line without such a
-- service has no row. Inlined into its caller, whose condition on CatPricePID reaches the
-- services' tables.
create or replace function pg_temp.EBServiceSums(p_CatPackId integer)
returns table (CatPricePID integer, SaleAdl numeric(18,2), SaleExtBed1 numeric(18,2),
               SaleExtBed2 numeric(18,2), SaleChdG1 numeric(18,2), SaleChdG2 numeric(18,2),
               SaleChdG3 numeric(18,2), SaleChdG4 numeric(18,2))
language sql stable as $$
  select u.CatPricePID, sum(u.SaleAdl), sum(u.SaleExtBed1), sum(u.SaleExtBed2),
         sum(u.SaleChdG1), sum(u.SaleChdG2), sum(u.SaleChdG3), sum(u.SaleChdG4)
  from (
    select n.CatPricePID, coalesce(s.SaleAdl, 0) as SaleAdl,
           coalesce(s.SaleExtBed1, 0) as SaleExtBed1, coalesce(s.SaleExtBed2, 0) as SaleExtBed2,
           coalesce(s.SaleChdG1, 0) as SaleChdG1, coalesce(s.SaleChdG2, 0) as SaleChdG2,
           coalesce(s.SaleChdG3, 0) as SaleChdG3, coalesce(s.SaleChdG4, 0) as SaleChdG4
    from CatService s
    join CatServiceNdx n on n.CatPackID = s.CatPackID and n.ServiceRecNo = s.RecNo
    join CatPackPlan pl
      on pl.CatPackID = s.CatPackID and pl.Service = s.ServiceType and pl.StepNo = s.StepNo
    where s.CatPackID = p_CatPackId and pl.PayPasEB = 1
    union all
    select n.CatPricePID, coalesce(e.SaleAdl, 0), coalesce(e.SaleAdl, 0), coalesce(e.SaleAdl, 0),
           coalesce(e.SaleChdG1, 0), coalesce(e.SaleChdG2, 0), coalesce(e.SaleChdG3, 0),
           coalesce(e.SaleChdG4, 0)
    from CatServiceExt e
    join CatServiceExtNdx n on n.CatPackID = e.CatPackID and n.ServiceExtRecNo = e.RecNo
    join CatPackExtSer x
      on x.CatPackID = e.CatPackID and x.ServiceType = e.ServiceType and x.Code = e.Code
    where e.CatPackID = p_CatPackId and x.PayPasEB = 1) u
  group by u.CatPricePID
$$;

-- Whether early booking is paid on the package's first "FLIGHT" and first "HOTEL" plan step
-- (0 when it has none).
create or replace function pg_temp.PlanEBValid(p_CatPackId integer, out EBFlightValid smallint,
                                               out EBHotelValid smallint)
language sql stable as $$
  select coalesce((select pl.PayPasEB from CatPackPlan pl
                   where pl.CatPackID = p_CatPackId and pl.Service = 'FLIGHT'
                   order by pl.StepNo nulls first, pl.PayPasEB desc nulls last limit 1), 0),
         coalesce((select pl.PayPasEB from CatPackPlan pl
                   where pl.CatPackID = p_CatPackId and pl.Service = 'HOTEL'
                   order by pl.StepNo nulls first, pl.PayPasEB desc nulls last limit 1), 0)
$$;

-- A working table of a service-priced list: p_List 'Style3' or 'OnlyHotel' (nothing else, so
-- that the name can stand in the statements below), p_Table 'XXX', 'EBTbl', 'yyy' or
-- 'EBAmountTbl'.
create or replace function pg_temp.ListTable(p_List text, p_Table text) returns text
language plpgsql immutable as $$
begin
  if lower(p_List) not in ('style3', 'onlyhotel')
     or lower(p_Table) not in ('xxx', 'ebtbl', 'yyy', 'ebamounttbl') then
    raise exception 'not a working table of a price list: % %', p_List, p_Table;
  end if;
  return 'pg_temp.' || lower(p_List || p_Table);
end
$$;

-- The early-booking percentage of each price row of list p_List (Style3, OnlyHotel) and its
-- base, for package p_CatPackId of holiday package p_HolPack, operator p_Operator and market
-- p_Market, hotel p_Hotel, rules on sale on p_Today. The percentage is the first rule line that
-- fits the row's room, board, check-in, nights and week day, when it is not 0 and the package
-- allows early booking; the base is the summed prices of the services of the row's line that
-- early booking is paid on, for its base beds, extra beds and children (with the children's
-- extras). Without a rule line nothing changes; a row whose line has no such service keeps the
-- base 0. An integer base is kept whole.
create or replace function pg_temp.ServiceEarlyBooking(p_List text, p_CatPackId integer,
                                                       p_Hotel text, p_Today timestamp,
                                                       p_Market text, p_Operator text,
                                                       p_HolPack text)
returns void
language plpgsql volatile as $$
declare
  v_XXX text := pg_temp.ListTable(p_List, 'XXX');
  v_EBTbl text := pg_temp.ListTable(p_List, 'EBTbl');
  v_yyy text := pg_temp.ListTable(p_List, 'yyy');
  v_Sums text := pg_temp.ListTable(p_List, 'EBAmountTbl');
  v_Lines integer;
begin
  execute format('insert into %s select * from pg_temp.PackageEBLines($1, $2, $3, $4, $5)',
                 v_EBTbl)
    using p_Hotel, p_HolPack, p_Market, p_Operator, p_Today;
  get diagnostics v_Lines = row_count;
  if v_Lines = 0 then
    return;
  end if;
  execute format('insert into %s select * from pg_temp.HotelServiceLines($1, $2)', v_yyy)
    using p_CatPackId, p_Hotel;
  execute format($q$insert into %1$s
                    select s.* from pg_temp.EBServiceSums($1) s
                    where s.CatPricePID in (select y.CatPricePID from %2$s y)$q$, v_Sums, v_yyy)
    using p_CatPackId;

  execute format($q$
    update %1$s x
    set PasEBPer = e.PasEBPer
    from (select distinct on (x.UKey) x.UKey, e.PasEBPer
          from %1$s x
          join %2$s e
            on e.ResBegDate <= x.CheckIn and x.CheckIn <= e.ResEndDate
           and (coalesce(e.Room, '') = '' or e.Room = x.Room)
           and (coalesce(e.Board, '') = '' or e.Board = x.Board)
           and x.Night between coalesce(e.MinDay, 0) and coalesce(e.MaxDay, 999)
           and pg_temp.DayAllowed(e.DoW, x.CheckIn)
          order by x.UKey, e.ChoiceNo) e
    where x.UKey = e.UKey and e.PasEBPer <> 0 and x.PasEBValid = 'Y'$q$, v_XXX, v_EBTbl);

  execute format($q$
    update %1$s x
    set EBAmount = trunc(a.SaleAdl * x.Adl
                         + case when x.HAdult - x.Adl >= 1 then a.SaleExtBed1 else 0 end
                         + case when x.HAdult - x.Adl >= 2 then a.SaleExtBed2 else 0 end
                         + case when x.C1 > 0 then a.SaleChdG1 * x.C1 else 0 end
                         + case when x.C2 > 0 then a.SaleChdG2 * x.C2 else 0 end
                         + case when x.C3 > 0 then a.SaleChdG3 * x.C3 else 0 end
                         + case when x.C4 > 0 then a.SaleChdG4 * x.C4 else 0 end
                         + case when x.C1 + x.C2 + x.C3 + x.C4 > 0 then x.HotChdPrice else 0 end,
                         case when pg_typeof(x.EBAmount) = 'integer'::regtype then 0 else 2 end)
    from %2$s a
    where a.CatPricePID = x.PRecNo and x.PasEBPer > 0$q$, v_XXX, v_Sums);
end
$$;

-- The special offers on the price rows of list p_List (Style3, OnlyHotel) whose package has
-- offers, once their values are in place. p_WithPercentage false: the list takes no offer
-- percentage (SpoPer stays 0), only amounts, on every row with offers. In this order: rows
-- without any value lose their offers; the percentage on the adult price and each price that is
-- not 0; the amounts (with a percentage only where a hotel offer applies); then the price, the
-- offer flag (a value that counts for the row's beds and children), the early-booking base and
-- percentage with the offers. Amounts are stored with two places, an integer base whole.
create or replace function pg_temp.PriceListOffers(p_List text, p_WithPercentage boolean)
returns void
language plpgsql volatile as $$
declare
  v_T text := pg_temp.ListTable(p_List, 'XXX');
begin
  execute format($q$
    update %1$s set PLSpoExists = 0
    where PLSpoExists = 1 and (not %2$L or coalesce(SpoPer, 0) = 0)
      and coalesce(SpoAdlVal, 0) = 0 and coalesce(SpoExtB1Val, 0) = 0
      and coalesce(SpoExtB2Val, 0) = 0 and coalesce(SpoChdGrp1Val, 0) = 0
      and coalesce(SpoChdGrp2Val, 0) = 0 and coalesce(SpoChdGrp3Val, 0) = 0
      and coalesce(SpoChdGrp4Val, 0) = 0$q$, v_T, p_WithPercentage);
  if p_WithPercentage then
    execute format($q$
      update %1$s
      set SaleAdl = SaleAdl * (1 + SpoPer / 100),
          SaleExtBed1 = case when SaleExtBed1 <> 0 then SaleExtBed1 * (1 + SpoPer / 100)
                             else SaleExtBed1 end,
          SaleExtBed2 = case when SaleExtBed2 <> 0 then SaleExtBed2 * (1 + SpoPer / 100)
                             else SaleExtBed2 end,
          SaleChdG1 = case when SaleChdG1 <> 0 then SaleChdG1 * (1 + SpoPer / 100)
                           else SaleChdG1 end,
          SaleChdG2 = case when SaleChdG2 <> 0 then SaleChdG2 * (1 + SpoPer / 100)
                           else SaleChdG2 end,
          SaleChdG3 = case when SaleChdG3 <> 0 then SaleChdG3 * (1 + SpoPer / 100)
                           else SaleChdG3 end,
          SaleChdG4 = case when SaleChdG4 <> 0 then SaleChdG4 * (1 + SpoPer / 100)
                           else SaleChdG4 end
      where PLSpoExists = 1 and SpoPer <> 0$q$, v_T);
  end if;
  execute format($q$
    update %1$s
    set SaleAdl = SaleAdl + SpoAdlVal,
        SaleExtBed1 = case when SaleExtBed1 <> 0 then SaleExtBed1 + SpoExtB1Val
                           else SaleExtBed1 end,
        SaleExtBed2 = case when SaleExtBed2 <> 0 then SaleExtBed2 + SpoExtB2Val
                           else SaleExtBed2 end,
        SaleChdG1 = case when SaleChdG1 <> 0 then SaleChdG1 + SpoChdGrp1Val else SaleChdG1 end,
        SaleChdG2 = case when SaleChdG2 <> 0 then SaleChdG2 + SpoChdGrp2Val else SaleChdG2 end,
        SaleChdG3 = case when SaleChdG3 <> 0 then SaleChdG3 + SpoChdGrp3Val else SaleChdG3 end,
        SaleChdG4 = case when SaleChdG4 <> 0 then SaleChdG4 + SpoChdGrp4Val else SaleChdG4 end
    where PLSpoExists = 1 and (not %2$L or SpoPer = 0 or SpoHotelTot <> 0)$q$,
    v_T, p_WithPercentage);
  execute format($q$
    update %1$s
    set SalePrice = least(HAdult, Adl) * SaleAdl
                    + case when HAdult - Adl >= 1 then SaleExtBed1 else 0 end
                    + case when HAdult - Adl >= 2 then SaleExtBed2 else 0 end
                    + case when C1 > 0 then SaleChdG1 else 0 end
                    + case when C2 > 0 then SaleChdG2 else 0 end
                    + case when C3 > 0 then SaleChdG3 else 0 end
                    + case when C4 > 0 then SaleChdG4 else 0 end,
        PLSpoExists = case when (%2$L and SpoPer <> 0) or SpoAdlVal <> 0
                                or (HAdult - Adl >= 1 and SpoExtB1Val <> 0)
                                or (HAdult - Adl >= 2 and SpoExtB2Val <> 0)
                                or (C1 > 0 and SpoChdGrp1Val <> 0)
                                or (C2 > 0 and SpoChdGrp2Val <> 0)
                                or (C3 > 0 and SpoChdGrp3Val <> 0)
                                or (C4 > 0 and SpoChdGrp4Val <> 0) then 1 else 0 end,
        EBAmount = trunc(case when SpoPer = 0
                           then (EBAmount + SpoFlightTot * EBFlightValid
                                 + SpoHotelTot * EBHotelValid)
                                * PasEBValidFlight * PasEBValidHotel
                           else (EBAmount + EBAmount * SpoPer * EBFlightValid / 100
                                 + SpoHotelTot * EBHotelValid)
                                * PasEBValidFlight * PasEBValidHotel end,
                         case when pg_typeof(EBAmount) = 'integer'::regtype then 0 else 2 end),
        PasEBPer = PasEBPer * PasEBValidFlight * PasEBValidHotel
    where PLSpoExists = 1$q$, v_T, p_WithPercentage);
end
$$;

-- The kick-back and the early-booking discount on the price rows of list p_List: a rule that
-- excludes early booking is dropped on a row with a percentage; the amount (its adult price at
-- the rate of p_Today, kick-back 0 without a rate) comes off the price and off the early-booking
-- base; then OldSalePrice keeps the price, and a row with a base gets its percentage of the base
-- off. An integer base is kept whole.
create or replace function pg_temp.PriceListFinish(p_List text, p_Today timestamp)
returns void
language plpgsql volatile as $$
declare
  v_T text := pg_temp.ListTable(p_List, 'XXX');
begin
  execute format($q$
    update %1$s set HKB_Exists = 0
    where HKB_Exists = 1 and PasEBPer > 0 and HKB_EBOpt = 1$q$, v_T);
  execute format($q$
    with Rates as (
      select d.HKB_Cur, d.Cur, d.Market,
             dbo.ufn_Exchange(%2$L, d.HKB_Cur, d.Cur, 1, 1, d.Market) as Rate
      from (select distinct HKB_Cur, Cur, Market from %1$s where HKB_Exists = 1) d
    )
    update %1$s x
    set HKB_Amount = k.Amount,
        SalePrice = x.SalePrice - k.Amount,
        EBAmount = case when x.EBAmount > 0
                        then trunc(x.EBAmount - k.Amount,
                                   case when pg_typeof(x.EBAmount) = 'integer'::regtype then 0
                                        else 2 end)
                        else 0 end
    from (select x.UKey,
                 case when r.Rate is null then 0::numeric
                      else round(coalesce(dbo.Calc_HotKickBack_PS(
                             x.HotSaleAdl, x.HotSaleExtBed1, x.HotSaleExtBed2, x.HKB_PriceType,
                             x.HKB_CalcType, x.HKB_AdlPrice * r.Rate, x.HKB_SupPer, x.HKB_Cur,
                             x.Night, x.Adl, case when x.HAdult - x.Adl >= 1 then 1 else 0 end,
                             case when x.HAdult - x.Adl >= 2 then 1 else 0 end, x.PriceListNo,
                             x.PRecNo, x.HotChdPrice, x.Cur, '', x.SpoHotelTot), 0), 2) end
                   as Amount
          from %1$s x
          left join Rates r
            on r.HKB_Cur is not distinct from x.HKB_Cur and r.Cur is not distinct from x.Cur
           and r.Market is not distinct from x.Market
          where x.HKB_Exists = 1) k
    where x.UKey = k.UKey$q$, v_T, p_Today);
  execute format($q$
    update %1$s
    set OldSalePrice = SalePrice,
        SalePrice = case when EBAmount > 0 then SalePrice - EBAmount * PasEBPer / 100
                         else SalePrice end$q$, v_T);
end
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
-- In PL/pgSQL, so that the session keeps the statement's plan between calls.
language plpgsql stable as $$
begin
  return query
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
           hc.HotLocation desc nulls last, fc.Service collate "C" desc nulls last, o.ValID desc;
end
$$;
