-- The demo data generator (schema demo; backoffice/generate runs it). Every value is a hash of
-- (seed, table, row, field), so that equal arguments give equal rows in any database; no
-- random(). It empties the product, price, rule and bookkeeping tables and fills them anew.

-- A number in 0 .. 2^28 - 1 from the seed, a table name, a row key and a field number.
create or replace function demo.Hash(p_Seed integer, p_Table text, p_Row text, p_Field integer)
returns integer
language sql immutable as $$
  select ('x' || substr(md5(p_Seed || '/' || p_Table || '/' || p_Row || '/' || p_Field), 1, 7))
           ::bit(28)::integer
$$;

-- An amount of 2 decimals in p_Low .. p_High from a hash.
create or replace function demo.Amount(p_Hash integer, p_Low numeric, p_High numeric)
returns numeric
language sql immutable as $$
  select round(p_Low + (p_High - p_Low) * (p_Hash % 100000) / 100000.0, 2)
$$;

-- The generated tables in a fixed order; demo.checksum hashes them in this order.
create or replace function demo.GeneratedTables() returns text[]
language sql immutable as $$
  select array['location', 'localname', 'currate', 'room', 'roomaccom', 'board', 'grproom',
               'grproomdet', 'grpboard', 'grpboarddet', 'hotelcat', 'hotel', 'hotelroom',
               'hotelboard', 'hotelaccom', 'hotelaccompax', 'hotelseason', 'hotelnetprice',
               'hotelfeed', 'hoteltextcat', 'hotelpres', 'holpack', 'operator', 'catalogpack', 'catpricea', 'catpricep',
               'catpackagency', 'catpackplan', 'cathotelchd', 'holpackplan', 'holpackser',
               'grpholpackdet', 'paseb', 'pasebper', 'pasebhot', 'catpricespo',
               'catpricespoval', 'catpricesposer', 'cathotelspo', 'airline', 'airport',
               'flight', 'flightday', 'catxmlexp', 'catxmlexpdet', 'paramprice', 'paramsystem',
               'hotelspo', 'spohoteldet', 'ohotelsalepricelog', 'cacheallothotel',
               'catxmlexpdetbatch',
               'catservice', 'catservicendx', 'catserviceext', 'catserviceextndx',
               'catpackextser',
               'facility', 'hotelfacility', 'holpackcat', 'grpagencydet']
$$;

-- md5 over every generated table, each table's rows in the order of their text.
create or replace function demo.checksum() returns text
language plpgsql stable as $$
declare
  v_Table text;
  v_Part text;
  v_All text := '';
begin
  foreach v_Table in array demo.GeneratedTables() loop
    execute format('select coalesce(md5(string_agg(t::text, E''\n'' order by t::text collate "C")), '''')
                    from public.%I t', v_Table)
      into v_Part;
    v_All := v_All || v_Table || ':' || v_Part || E'\n';
  end loop;
  return md5(v_All);
end
$$;

-- Fills the demo back office. Packages p (RecID 1000 + p, market DE for odd p, RU for even p)
-- each sell up to three of the hotels; each hotel sells p_Rooms rooms in two boards, plus rooms
-- and boards that price lists never show. Every sold room has p_Occupancies priced occupancies
-- (and one of 10 adults that is never priced); every header has a line for each of p_Dates
-- check-ins (daily from the base date plus 30 days) and p_Nights stay lengths. p_Rules rules of
-- each kind (kick-backs, early-booking contracts, special offers, child rules) cover the dates
-- of each hotel or package.
create or replace function demo.generate(
  p_Seed integer default 1, p_Packages integer default 10, p_Hotels integer default 4,
  p_Rooms integer default 3, p_Dates integer default 14, p_Nights integer default 2,
  p_Occupancies integer default 4, p_Rules integer default 2, p_BaseDate timestamp default null,
  p_Periods integer default 0)
returns table (TableName text, RowCount bigint)
language plpgsql as $$
declare
  v_Base timestamp;
  v_First timestamp;
  v_Span integer;
  v_Table text;
  v_Count bigint;
begin
  if p_Packages < 1 or p_Hotels < 1 or p_Rooms < 1 or p_Dates < 1 or p_Nights < 1
     or p_Occupancies < 1 or p_Rules < 1 then
    raise exception 'generate: every count must be at least 1';
  end if;
  v_Base := date_trunc('day', coalesce(p_BaseDate,
              cast(nullif(current_setting('hbxmlexport.now', true), '') as timestamp),
              localtimestamp));
  v_First := v_Base + interval '30 days';
  -- Days of the check-in range that one rule covers.
  v_Span := greatest(1, ceil(p_Dates::numeric / p_Rules)::integer);

  truncate Location, LocalName, CurRate, Room, RoomAccom, Board, GrpRoom, GrpRoomDet, GrpBoard,
           GrpBoardDet, HotelCat, Hotel, HotelRoom, HotelBoard, HotelAccom, HotelAccomPax,
           HotelSeason, HotelNetPrice, HotelFeed, HotelTextCat, HotelPres, HolPack, Operator, CatalogPack, CatPriceA,
           CatPriceP, CatPackAgency, CatPackPlan, CatHotelChd, HolPackPlan, HolPackSer,
           GrpHolPackDet, PasEB, PasEBPer, PasEBHot, CatPriceSPO, CatPriceSPOVal, CatPriceSPOSer,
           CatHotelSpo, AirLine, Airport, Flight, FlightDay, CatXMLExp, CatXMLExpDet,
           CatXMLExpDetBatch
    restart identity;

  -- Markets: captions (Russian for RU) and limits (none for RU).
  update ParamPrice set PLAdlCap = case Market when 'DE' then 'Erw.' when 'RU' then 'Взр.' end,
                        PLChdCap = case Market when 'DE' then 'Kind' when 'RU' then 'Реб.' end;
  update ParamSystem set HbQM_XMLMaxAdl = case Market when 'DE' then 4 end,
                         HbQM_XMLMaxChd = case Market when 'DE' then 3 end,
                         HbQM_XMLMaxNight = case Market when 'DE' then 21 end;

  -- Places.
  insert into Location (RecID, Code, Name, NameID, ParentID, LocType) values
    (1, 'TR', 'Turkey', 1, null, 1), (2, 'DE', 'Germany', 2, null, 1),
    (3, 'RU', 'Russia', 3, null, 1), (20, 'AYT', 'Antalya', 20, 1, 2),
    (100, 'SID', 'Side', 100, 20, 3), (101, 'BEL', 'Belek', 101, 20, 3),
    (102, 'KEM', 'Kemer & Beldibi', 102, 20, 3), (200, 'BER', 'Berlin', 200, 2, 2),
    (300, 'MOW', 'Moscow', 300, 3, 2);
  insert into LocalName (NameID, Lang, Name) values
    (1, 'RU', 'Турция'), (2, 'RU', 'Германия'), (3, 'RU', 'Россия'), (20, 'RU', 'Анталья'),
    (100, 'RU', 'Сиде'), (101, 'RU', 'Белек'), (200, 'RU', 'Берлин'), (300, 'RU', 'Москва'),
    (20, 'DE', 'Antalya (Türkei)'), (300, 'DE', 'Moskau');
  insert into CurRate (Market, Cur, RateDate, Rate) values
    ('', 'EUR', v_Base - interval '1 year', 1), ('', 'USD', v_Base - interval '1 year', 0.9),
    ('', 'RUB', v_Base - interval '1 year', 0.01), ('RU', 'USD', v_Base - interval '10 days', 0.92);

  -- Rooms, accommodations, boards and their groups.
  insert into Room (Code, Name, NameID)
  select 'R' || lpad(r::text, 2, '0'),
         case r % 3 when 0 then 'Standard room ' || r when 1 then 'Sea view & balcony ' || r
                    else 'Family "Comfort" ' || r end,
         1000 + r
  from generate_series(1, p_Rooms) r;
  insert into Room (Code, Name, NameID) values ('RHID', 'Hidden room', null),
    ('RXML', 'Room without XML', null);
  insert into LocalName (NameID, Lang, Name)
  select 1000 + r, 'RU', 'Номер ' || r from generate_series(1, p_Rooms) r;
  insert into RoomAccom (Code, Name, NameID) values ('DBL', 'Double', 2001),
    ('TRP', 'Triple', 2002), ('FAM', 'Family <2+2>', 2003), ('SUI', 'Suite', null);
  insert into LocalName (NameID, Lang, Name) values (2001, 'RU', 'Двухместный'),
    (2002, 'DE', 'Dreibett');
  insert into Board (Code, Name, NameID) values ('BB', 'Bed & breakfast', 3001),
    ('HB', 'Half board', 3002), ('AI', 'All inclusive', null);
  insert into LocalName (NameID, Lang, Name) values (3001, 'RU', 'Завтрак'),
    (3002, 'DE', 'Halbpension');
  insert into GrpRoom (Code, Name, NameID) values ('STD', 'Standard rooms', 4001),
    ('SEA', 'Sea view', null);
  insert into LocalName (NameID, Lang, Name) values (4001, 'RU', 'Стандартные номера');
  insert into GrpRoomDet (GrpCode, Room)
  select 'STD', 'R' || lpad(r::text, 2, '0') from generate_series(1, p_Rooms) r
  union all
  select 'SEA', 'R' || lpad(r::text, 2, '0') from generate_series(1, p_Rooms) r where r % 3 = 1;
  insert into GrpBoard (Code, Name, NameID) values ('MEALS', 'Meals included', null);
  insert into GrpBoardDet (GrpCode, Board) values ('MEALS', 'HB'), ('MEALS', 'AI');

  -- Hotels.
  insert into HotelCat (Code, Name) values ('3*', 'Three stars'), ('4*', 'Four stars'),
    ('5*', 'Five stars & more');
  insert into Hotel (RecID, Code, Name, NameID, Location, Category, ChdCalcSale)
  select h, 'H' || lpad(h::text, 4, '0'),
         case h % 4 when 0 then 'Sun & Sea ' || h when 1 then 'Grand "Palace" ' || h
                    when 2 then 'Resort <' || h || '>' else 'Club ' || h end,
         5000 + h, 100 + h % 3, (array['3*', '4*', '5*'])[1 + h % 3],
         (array[0, 1, 0, 1, 2])[1 + h % 5]
  from generate_series(1, p_Hotels) h;
  insert into LocalName (NameID, Lang, Name)
  select 5000 + h, 'RU', 'Отель «Солнце» ' || h from generate_series(1, p_Hotels) h
  union all
  select 5000 + h, 'DE', 'Hotel Sonne ' || h from generate_series(1, p_Hotels) h where h % 2 = 0;

  -- What each hotel sells: p_Rooms rooms (accommodations DBL, TRP, FAM in turn) in BB and HB;
  -- RHID hidden from price lists, RXML from XML, board AI hidden, and a suite above the adult
  -- limit of market DE.
  insert into HotelRoom (Hotel, Code, VisiblePL, VisibleXML)
  select h.Code, 'R' || lpad(r::text, 2, '0'), case when r % 2 = 0 then 'Y' end,
         case when r % 2 = 1 then 1 end
  from Hotel h cross join generate_series(1, p_Rooms) r
  union all select h.Code, 'RHID', 'N', 1 from Hotel h
  union all select h.Code, 'RXML', 'Y', 0 from Hotel h;
  insert into HotelBoard (Hotel, Code, VisiblePL, VisibleXML)
  select h.Code, b.Code, b.PL, b.XML
  from Hotel h cross join (values ('BB', 'Y', 1), ('HB', null, null), ('AI', 'N', 1)) b (Code, PL, XML);
  -- The suite is hidden from the group price lists (VisiblePL 'N').
  insert into HotelAccom (Hotel, Room, Code, MaxAdl, MaxChd, VisiblePL)
  select h.Code, 'R' || lpad(r::text, 2, '0'), (array['DBL', 'TRP', 'FAM'])[1 + (r - 1) % 3], 3,
         2, case when r % 3 = 0 then 'Y' end
  from Hotel h cross join generate_series(1, p_Rooms) r
  union all select h.Code, 'RHID', 'DBL', 2, 1, 'Y' from Hotel h
  union all select h.Code, 'RXML', 'DBL', 2, 1, null from Hotel h
  union all select h.Code, 'R01', 'SUI', 6, 2, 'N' from Hotel h;
  -- Occupancies: the first p_Occupancies of a list of adults and children per group, then one
  -- of 10 adults.
  insert into HotelAccomPax (Hotel, Room, Accom, Adult, ChdAgeG1, ChdAgeG2, ChdAgeG3, ChdAgeG4)
  select a.Hotel, a.Room, a.Code, o.Adult, o.G1, o.G2, o.G3, o.G4
  from HotelAccom a
  cross join lateral (
    select l.Adult, l.G1, l.G2, l.G3, l.G4, l.n
    from (values (1, 2, 0, 0, 0, 0), (2, 1, 0, 0, 0, 0), (3, 2, 1, 0, 0, 0), (4, 3, 0, 0, 0, 0),
                 (5, 2, 0, 1, 0, 0), (6, 2, 1, 1, 0, 0), (7, 0, 1, 0, 0, 0), (8, 1, 0, 2, 0, 0),
                 (9, 2, 0, 0, 1, 0), (10, 1, 1, 1, 1, 1), (11, 4, 0, 0, 0, 0), (12, 2, 2, 0, 0, 0))
           l (n, Adult, G1, G2, G3, G4)
    where l.n <= p_Occupancies
    union all select 10, 0, 0, 0, 0, 99) o
  order by a.Hotel, a.Room, a.Code, o.n;

  -- Seasons of each hotel (one per market) and their net prices.
  insert into HotelSeason (RecID, Hotel, Market)
  select 2 * h.RecID - 1, h.Code, 'DE' from Hotel h
  union all select 2 * h.RecID, h.Code, 'RU' from Hotel h;
  insert into HotelNetPrice (SeasonID, Hotel, Room, Accom, Board, BegDate, EndDate)
  select s.RecID, a.Hotel, a.Room, a.Code, b.Code, v_Base, v_Base + interval '2 years'
  from HotelSeason s
  join HotelAccom a on a.Hotel = s.Hotel
  join HotelBoard b on b.Hotel = s.Hotel;

  -- Kick-backs: p_Rules hotel offers per hotel covering the check-in range in turn; both price
  -- types, some excluding early booking, one currency without a rate, some not for sale.
  insert into HotelFeed (RecID, Hotel, Status, ForSale, SaleBegDate, SaleEndDate, BegDate,
                         EndDate, AccomDays, MinDay, MaxDay, Room, Board, SeasonID, CrtDate,
                         PriceType, CalcType, AdlPrice, SupPer, EBOpt, Cur)
  select (h.RecID - 1) * p_Rules + i, h.Code, 1,
         case when demo.Hash(p_Seed, 'HotelFeed', h.Code || '/' || i, 1) % 7 = 0 then 0 else 1 end,
         v_Base - interval '30 days', v_Base + interval '1 year',
         v_First + ((i - 1) * v_Span) * interval '1 day',
         v_First + (i * v_Span + 2) * interval '1 day',
         case when i % 2 = 0 then '1111111' else '1111100' end, 1, 21,
         case when i % 3 = 1 then 'R01' end, case when i % 4 = 2 then 'HB' end,
         case when i % 2 = 1 then 2 * h.RecID - 1 else 2 * h.RecID end,
         v_Base - (i || ' days')::interval, (i + h.RecID) % 2, 1,
         demo.Amount(demo.Hash(p_Seed, 'HotelFeed', h.Code || '/' || i, 2), 1, 6),
         (array[5, 10, 12.5, 7.25])[1 + i % 4], case when i % 3 = 2 then 1 else 0 end,
         (array['EUR', 'USD', 'EUR', 'GBP'])[1 + (i + h.RecID) % 4]
  from Hotel h cross join generate_series(1, p_Rules) i;

  -- Presentation texts: four categories (one with local names, one without a name id); per
  -- hotel and market the general text and a location text in HTML, a room text that is not
  -- HTML, and for two hotels in three a food text in HTML (without a price-list text for every
  -- third hotel). The price-list texts hold markup, Cyrillic for RU, "]]>" for every fourth
  -- hotel and a control character U+0001 for every fifth; the feed's texts hold markup, an
  -- entity, a %-escape and a line break.
  insert into HotelTextCat (Code, Name, NameID) values ('GENERAL', 'General', 90001),
    ('LOC', 'Location', 90002), ('ROOMS', 'Rooms & "suites"', 90003), ('FOOD', 'Food <and> drink', null);
  insert into LocalName (NameID, Lang, Name) values (90001, 'RU', 'Общее'), (90002, 'RU', 'Расположение'),
    (90002, 'DE', 'Lage'), (90003, 'RU', 'Номера');
  insert into HotelPres (RecID, Hotel, Market, TextCat, TextType, PresText, PresTextLUMO, MediaID,
                         CrtDate, ChgDate)
  select (h.RecID - 1) * 8 + (m.n - 1) * 4 + c.n, h.Code, m.Market, c.Code,
         case when c.Code = 'ROOMS' then case when h.RecID % 2 = 0 then 'T' else 'R' end else 'H' end,
         '<p>' || c.Name || ' of ' || h.Code || ' &amp; more%21</p>' || E'\r\n' || '<br/>',
         case when c.Code = 'FOOD' and h.RecID % 3 = 0 then null
              else '<b>' || case m.Market when 'RU' then 'Описание ' else 'Text ' end
                   || c.Code || ' ' || h.Code || '</b>'
                   || case when h.RecID % 4 = 1 then ' a]]>b' else '' end
                   || case when h.RecID % 5 = 2 then ' ' || chr(1) else '' end end,
         case when c.Code = 'LOC' then 70000 + h.RecID * 10 + m.n end,
         v_Base - ((h.RecID + c.n) || ' days')::interval,
         case when (h.RecID + c.n) % 2 = 0 then v_Base - interval '1 day' end
  from Hotel h
  cross join (values (1, 'DE'), (2, 'RU')) m (n, Market)
  cross join (values (1, 'GENERAL', 'General'), (2, 'LOC', 'Location'), (3, 'ROOMS', 'Rooms'),
                     (4, 'FOOD', 'Food')) c (n, Code, Name)
  where c.Code <> 'FOOD' or h.RecID % 3 <> 1
  order by 1;

  -- Holiday packages, operators, flights.
  insert into HolPack (Code) select 'HP' || lpad(p::text, 4, '0') from generate_series(1, p_Packages) p;
  insert into Operator (Code) values ('OP1'), ('OP2');
  insert into AirLine (Code, Name, NameID, CarCode) values ('XQ', 'Sun & Air', 600, 'XQ'),
    ('SU', 'Aeroflot', 601, 'SU');
  insert into LocalName (NameID, Lang, Name) values (600, 'DE', 'SunExpress "Deutschland"'),
    (601, 'RU', 'Аэрофлот');
  insert into Airport (Code, Name, NameID, Location) values ('BER', 'Berlin Brandenburg', 700, 200),
    ('SVO', 'Sheremetyevo', 701, 300), ('AYT', 'Antalya', null, 20);
  insert into LocalName (NameID, Lang, Name) values (700, 'DE', 'Flughafen BER <Willy Brandt>'),
    (701, 'RU', 'Шереметьево');
  insert into Flight (Code, AirLine, DepAir, ArrAir, DepCity, ArrCity) values
    ('XQ100', 'XQ', 'BER', 'AYT', 200, 20), ('XQ102', 'XQ', 'BER', 'AYT', 200, 20),
    ('XQ101', 'XQ', 'AYT', 'BER', 20, 200), ('SU200', 'SU', 'SVO', 'AYT', 300, 20),
    ('SU201', 'SU', 'AYT', 'SVO', 20, 300);
  insert into FlightDay (FlightNo, FlyDate, DepTime, ArrTime)
  select f.Code, v_First + d * interval '1 day',
         (time '06:00' + (demo.Hash(p_Seed, 'FlightDay', f.Code, 1) % 40) * interval '15 minutes'),
         (time '06:00' + (demo.Hash(p_Seed, 'FlightDay', f.Code, 1) % 40 + 14) * interval '15 minutes')
  from Flight f cross join generate_series(0, p_Dates + 40) d
  where demo.Hash(p_Seed, 'FlightDay', f.Code || '/' || d, 2) % 11 <> 0 or f.Code = 'XQ100';

  -- Packages: odd ones in market DE from Berlin, even ones in RU from Moscow; a few off sale,
  -- not ready, sold through an agency only, with another target market, without early booking
  -- or special offers.
  insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate,
                           SaleEndDate, BegDate, EndDate, Ready, WebPub, WebPubDate, B2CPub,
                           B2CPubDate, HbSearchPub, PackType, PasEBValid, PLSpoExists,
                           FlightClass, DepCity, ArrCity, SaleSPONo, EBValid, Direction, Category)
  select 1000 + p, 'HP' || lpad(p::text, 4, '0'), m.Market,
         case when p % 7 = 3 then case m.Market when 'DE' then 'AT' else 'DE' end else m.Market end,
         case when p % 5 = 4 then 'OP2' else 'OP1' end,
         v_Base - interval '30 days',
         case when p % 13 = 5 then v_Base - interval '1 day' else v_Base + interval '1 year' end,
         v_Base, v_Base + interval '2 years', case when p % 17 = 8 then 'N' else 'Y' end,
         'Y', v_Base - interval '10 days', 1, v_Base - interval '10 days',
         case when p % 3 = 2 then 0 else 1 end, case when p % 2 = 0 then 'P' else 'H' end,
         case when p % 6 = 5 then 'N' else 'Y' end, case when p % 4 = 2 then 0 else 1 end,
         case when p % 3 = 0 then 'BUS' else 'ECO' end, m.DepCity, 20,
         case when p % 4 = 1 then 100 + p end, case when p % 6 = 5 then 'N' else 'Y' end,
         case when p % 2 = 0 then 'OUT' else 'RET' end, case when p % 3 = 0 then 'LUX' else 'STD' end
  from generate_series(1, p_Packages) p
  cross join lateral (select case when p % 2 = 1 then 'DE' else 'RU' end as Market,
                             case when p % 2 = 1 then 200 else 300 end as DepCity) m;
  insert into CatPackAgency (CatPackID, Agency)
  select 1000 + p, 'AG1' from generate_series(1, p_Packages) p where p % 10 = 0;
  insert into CatPackPlan (CatPackID, StepNo, Service, PayPasEB)
  select P.RecID, 1, 'FLIGHT', 1 from CatalogPack P
  union all select P.RecID, 2, 'HOTEL', case when P.RecID % 3 = 0 then 0 else 1 end from CatalogPack P;
  insert into HolPackPlan (HolPack, StepNo, StepType, Service)
  select P.HolPack, s.StepNo, s.StepType, s.Service from CatalogPack P
  cross join (values (1, 1, 'FLIGHT'), (2, 1, 'HOTEL'), (3, 2, 'FLIGHT')) s (StepNo, StepType, Service);
  insert into HolPackSer (HolPack, StepNo, Service, ServiceItem, IncPack)
  select P.HolPack, 1, 'FLIGHT', case when P.Market = 'DE' then 'XQ100' else 'SU200' end, 'Y'
  from CatalogPack P
  union all
  select P.HolPack, 1, 'FLIGHT', 'XQ102', case when P.RecID % 2 = 1 then 'Y' else 'N' end
  from CatalogPack P where P.Market = 'DE'
  union all
  select P.HolPack, 3, 'FLIGHT', case when P.Market = 'DE' then 'XQ101' else 'SU201' end, 'Y'
  from CatalogPack P;
  insert into GrpHolPackDet (GrpType, GrpCode, HolPack)
  select 'P', 'G1', P.HolPack from CatalogPack P where P.RecID % 2 = 1;

  -- Price headers: each package sells up to three hotels; per hotel every room in BB and HB
  -- (Status 1), and the headers no price list shows: the hidden rooms, board AI, the suite,
  -- a header with Status NULL.
  insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, ExtBed, Chd, SaleCur,
                         Status)
  select x.CatPackID, row_number() over (partition by x.CatPackID order by x.Hotel, x.Sort, x.Room,
                                                                              x.Accom, x.Board),
         x.Hotel, x.Room, x.Accom, x.Board, 2, 1, 2, x.Cur, x.Status
  from (
    select P.RecID as CatPackID, h.Code as Hotel, a.Room, a.Code as Accom, b.Code as Board,
           case when P.Market = 'DE' then 'EUR' else 'USD' end as Cur,
           case when a.Room in ('RHID', 'RXML') or a.Code = 'SUI' or b.Code = 'AI' then 2
                else 1 end as Sort,
           1 as Status
    from CatalogPack P
    cross join generate_series(0, least(p_Hotels, 3) - 1) k
    join Hotel h on h.RecID = (P.RecID - 1000 - 1 + k) % p_Hotels + 1
    join HotelAccom a on a.Hotel = h.Code
    join HotelBoard b on b.Hotel = h.Code
    where (b.Code <> 'AI' or a.Room = 'R01') and (a.Room not in ('RHID', 'RXML') or b.Code = 'BB')
      and (a.Code <> 'SUI' or b.Code = 'HB')
    union all
    select P.RecID, h.Code, 'R01', 'DBL', 'BB', 'EUR', 3, null
    from CatalogPack P
    cross join generate_series(0, least(p_Hotels, 3) - 1) k
    join Hotel h on h.RecID = (P.RecID - 1000 - 1 + k) % p_Hotels + 1
    -- Packages of market RU sell room R01 in HB a second time, in euros and with other child
    -- ages, on every other check-in: the price lists change currency and age bounds between
    -- runs of one room.
    union all
    select P.RecID, h.Code, 'R01', 'DBL', 'HB', 'EUR', 4, 1
    from CatalogPack P
    cross join generate_series(0, least(p_Hotels, 3) - 1) k
    join Hotel h on h.RecID = (P.RecID - 1000 - 1 + k) % p_Hotels + 1
    where P.Market = 'RU'
  ) x;

  -- Price lines: every check-in and stay of every header, plus one line without nights.
  insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl, SaleExtBed1,
                         SaleExtBed2, SaleChdG1, SaleChdG2, SaleChdG3, SaleChdG4, ChdG1Age1,
                         ChdG1Age2, ChdG2Age1, ChdG2Age2, ChdG3Age1, ChdG3Age2, ChdG4Age1,
                         ChdG4Age2, HotelChdRecNo, HotSaleAdl, HotSaleExtBed1, HotSaleExtBed2,
                         DepFlight, SalePrice, EBSaleAdl, EBSaleExtBed1, EBSaleExtBed2,
                         EBSaleChdG1, EBSaleChdG2, EBSaleChdG3, EBSaleChdG4)
  select l.CatPackID, l.RecNo, row_number() over (partition by l.CatPackID order by l.RecNo, l.d, l.n),
         l.CheckIn, l.Night, l.Adult,
         case when l.h % 4 = 0 then 0 else round(l.Adult * 0.7, 2) end,
         round(l.Adult * 0.6, 2), round(l.Adult * 0.3, 2), round(l.Adult * 0.5, 2),
         round(l.Adult * 0.8, 2), null,
         0, 1.99, 2, case when l.Second then 9.99 when l.RecNo % 2 = 0 then 6.99 else 11.99 end,
         12, 15.99, null, null,
         1 + l.h % p_Rules,
         case when l.h % 5 = 0 then null else round(l.Adult * 0.8, 2) end,
         round(l.Adult * 0.5, 2), null,
         case when l.h % 9 = 0 then null when l.Market = 'DE' then 'XQ100' else 'SU200' end,
         -- The base beds' price (two adults) and the back office's early-booking prices.
         round(l.Adult * 2, 2), round(l.Adult * 0.9, 2), round(l.Adult * 0.63, 2),
         round(l.Adult * 0.54, 2), round(l.Adult * 0.27, 2), round(l.Adult * 0.45, 2),
         round(l.Adult * 0.72, 2), null
  from (
    select pa.CatPackID, pa.RecNo, P.Market, d, n,
           P.Market = 'RU' and pa.SaleCur = 'EUR' as Second,
           v_First + d * interval '1 day' as CheckIn,
           (array[7, 14, 10, 3, 5, 21, 4, 12, 6, 8, 9, 11])[1 + (n - 1) % 12] as Night,
           demo.Amount(demo.Hash(p_Seed, 'CatPriceP', pa.CatPackID || '/' || pa.RecNo || '/' || d
                                 || '/' || n, 1), 40, 200) as Adult,
           demo.Hash(p_Seed, 'CatPriceP', pa.CatPackID || '/' || pa.RecNo || '/' || d || '/' || n, 2)
             as h
    from CatPriceA pa
    join CatalogPack P on P.RecID = pa.CatPackID
    cross join generate_series(0, p_Dates - 1) d
    cross join generate_series(1, p_Nights) n
    where not (P.Market = 'RU' and pa.SaleCur = 'EUR' and d % 2 = 0)
    union all
    select pa.CatPackID, pa.RecNo, P.Market, -1, 0, false, v_First, null, 100, 1
    from CatPriceA pa join CatalogPack P on P.RecID = pa.CatPackID
    where pa.RecNo = 1
  ) l;

  -- Child rules: per package and rule number, one for any occupancy and one for 2 adults with
  -- a child of group 1.
  insert into CatHotelChd (CatPackID, RecNo, Adult, ChdAgeG1, ChdAgeG2, ChdAgeG3, ChdAgeG4,
                           ChdG1PriceN1, ChdG1PriceN2, ChdG1PriceN3, ChdG1PriceN4,
                           ChdG2PriceN1, ChdG2PriceN2, ChdG2PriceN3, ChdG2PriceN4,
                           ChdG3PriceN1, ChdG3PriceN2, ChdG3PriceN3, ChdG3PriceN4,
                           ChdG4PriceN1, ChdG4PriceN2, ChdG4PriceN3, ChdG4PriceN4, ChdG1Out)
  select P.RecID, r, s.Adult, s.G1, 0, 0, 0,
         s.Base + 1, s.Base + 2, s.Base + 3, s.Base + 4, s.Base + 11, s.Base + 12, s.Base + 13,
         s.Base + 14, s.Base + 21, s.Base + 22, s.Base + 23, s.Base + 24, 0, 0, 0, 0,
         case when r % 2 = 0 then 'Y' else 'N' end
  from CatalogPack P
  cross join generate_series(1, p_Rules) r
  cross join (values (0, 0, 0), (2, 1, 20)) s (Adult, G1, Base);

  -- Early booking: per hotel p_Rules contracts of both markets and operator OP1, for every
  -- holiday package or for group G1, with lines covering the check-in range in turn; every
  -- other contract covers only the nights up to its end, and is followed by a second line.
  insert into PasEB (RecID, Market, OwnerMarket, Operator, OwnerOperator, HolPack, HolPackGrp,
                     CrtDate)
  select (h.RecID - 1) * p_Rules * 2 + (i - 1) * 2 + m, mk, mk, 'OP1', 'OP1', null,
         case when i % 2 = 0 then 'G1' end, v_Base - ((i * 3 + m) || ' days')::interval
  from Hotel h cross join generate_series(1, p_Rules) i
  cross join (values (1, 'DE'), (2, 'RU')) mm (m, mk);
  insert into PasEBHot (PasEBID, Hotel, Room, Board)
  select e.RecID, h.Code, case when e.RecID % 3 = 0 then 'R01' end, null
  from PasEB e join Hotel h on h.RecID = (e.RecID - 1) / (p_Rules * 2) + 1;
  insert into PasEBPer (PasEBID, SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, MinDay, MaxDay,
                        DoW, PasEBPer, CinAccom)
  select e.RecID, v_Base - interval '60 days', v_Base + interval '90 days',
         v_First + ((i - 1) * v_Span) * interval '1 day',
         v_First + (i * v_Span - 1) * interval '1 day', 1, 21,
         case when e.RecID % 4 = 0 then '1111100' else '1111111' end,
         (array[10, 15, 5, 12.5])[1 + e.RecID % 4], (e.RecID % 2)::smallint
  from PasEB e
  cross join lateral (select ((e.RecID - 1) % (p_Rules * 2)) / 2 + 1 as i) r
  union all
  select e.RecID, v_Base - interval '60 days', v_Base + interval '90 days',
         v_First + (i * v_Span) * interval '1 day', v_First + (i * v_Span + 20) * interval '1 day',
         1, 21, '1111111', 5, 1
  from PasEB e
  cross join lateral (select ((e.RecID - 1) % (p_Rules * 2)) / 2 + 1 as i) r
  where e.RecID % 2 = 1
  order by 1, 4;

  -- Special offers: per package p_Rules offers covering the check-in range in turn (some for
  -- every package of the holiday package, one through an agency, some excluding early
  -- booking), with values by percentage or amount, hotel and flight conditions, and hotel offers
  -- for 2 adults on some dates.
  insert into CatPriceSPO (RecID, PriceListNo, HolPack, SaleBegDate, SaleEndDate, ResBegDate,
                           ResEndDate, ValDays, Agency, AgencyGrp, RegDate, SaleResource,
                           PasEBValid)
  select o.RecID, case when o.RecID % 5 = 4 then 0 else P.RecID end, P.HolPack,
         v_Base - interval '10 days', v_Base + interval '200 days',
         v_First + ((i - 1) * v_Span) * interval '1 day',
         v_First + (i * v_Span - 1) * interval '1 day',
         case when o.RecID % 3 = 0 then '0111110' else '1111111' end,
         case when o.RecID % 7 = 6 then 'AG1' end, null, v_Base - (i || ' days')::interval,
         case when i % 2 = 0 then 'WEB' end, case when o.RecID % 4 = 3 then 0 else 1 end
  from CatalogPack P cross join generate_series(1, p_Rules) i
  cross join lateral (select (P.RecID - 1001) * p_Rules + i as RecID) o;
  insert into CatPriceSPOVal (RecID, SpoID, Room, Accom, CheckIn1, CheckIn2, MinNight, MaxNight,
                              SpoPer, AdlVal, ExtB1Val, ExtB2Val, ChdGrp1Val, ChdGrp2Val,
                              ChdGrp3Val, ChdGrp4Val)
  select s.RecID * 10 + v, s.RecID, case when v = 2 then 'R01' end, null, s.ResBegDate,
         s.ResEndDate, 1, case when v = 2 then 14 else 21 end,
         case when s.RecID % 2 = 0 then -(5 + s.RecID % 10) else 0 end,
         case when s.RecID % 2 = 1 then -(2 + s.RecID % 15) else 0 end,
         case when s.RecID % 2 = 1 then -3 else 0 end, 0,
         case when s.RecID % 2 = 1 then -2 else 0 end, 0, 0, 0
  from CatPriceSPO s cross join generate_series(1, 2) v;
  insert into CatPriceSPOSer (SpoID, SpoValID, ST, Service, HotLocation, HotCat)
  select v.SpoID, v.RecID, 1, case when P.Market = 'DE' then 'XQ100' else 'SU200' end,
         null::integer, null::varchar
  from CatPriceSPOVal v join CatPriceSPO s on s.RecID = v.SpoID
  join CatalogPack P on P.RecID = s.PriceListNo
  where v.RecID % 10 = 1 and v.SpoID % 3 = 1
  union all
  select v.SpoID, v.RecID, 0, '', null::integer, '5*'
  from CatPriceSPOVal v where v.RecID % 10 = 1 and v.SpoID % 3 = 2;
  insert into CatHotelSpo (CatPackID, SpoID, Hotel, Room, Accom, Board, CheckIn, Night, Adult,
                           ChdAgeG1, ChdAgeG2, ChdAgeG3, ChdAgeG4, CreateDate, ProcID, Adl, EBed1,
                           EBed2, ChdG1, ChdG2, ChdG3, ChdG4)
  select pa.CatPackID, s.RecID, pa.Hotel, pa.Room, pa.Accom, pa.Board, pp.CheckIn, pp.Night, 2,
         0, 0, 0, 0, v_Base - interval '5 days', pp.RecNo, -4, 0, 0, 0, 0, 0, 0
  from CatPriceA pa
  join CatPriceP pp on pp.CatPackID = pa.CatPackID and pp.PriceAID = pa.RecNo
  join CatPriceSPO s on s.PriceListNo = pa.CatPackID and pp.CheckIn between s.ResBegDate and s.ResEndDate
  where pa.Status = 1 and pp.Night is not null
    and demo.Hash(p_Seed, 'CatHotelSpo', pa.CatPackID || '/' || pp.RecNo, 1) % 7 = 0;

  -- G7, hotel sales and the allotment cache.
  perform demo.GenerateHotelSale(p_Seed, v_Base);
  -- Further packages of some holiday packages (the group styles' several packages per group).
  perform demo.GenerateMerlinX(p_Seed, p_Packages);
  -- The period styles' bookkeeping and requests (with p_Periods > 0).
  perform demo.GeneratePeriods(p_Seed, p_Periods, v_Base);
  perform demo.GenerateOnlyHotel(p_Seed, p_Packages);
  perform demo.GenerateINVIA(p_Seed);

  -- Key sequences continue after the generated keys.
  perform setval(pg_get_serial_sequence('location', 'recid'), (select max(RecID) from Location));
  perform setval(pg_get_serial_sequence('hotel', 'recid'), (select max(RecID) from Hotel));
  perform setval(pg_get_serial_sequence('hotelseason', 'recid'),
                 (select max(RecID) from HotelSeason));
  perform setval(pg_get_serial_sequence('hotelfeed', 'recid'), (select max(RecID) from HotelFeed));
  perform setval(pg_get_serial_sequence('hotelpres', 'recid'), (select max(RecID) from HotelPres));
  perform setval(pg_get_serial_sequence('catalogpack', 'recid'),
                 (select max(RecID) from CatalogPack));
  perform setval(pg_get_serial_sequence('paseb', 'recid'), (select max(RecID) from PasEB));
  perform setval(pg_get_serial_sequence('catpricespo', 'recid'),
                 (select max(RecID) from CatPriceSPO));
  perform setval(pg_get_serial_sequence('catpricespoval', 'recid'),
                 (select max(RecID) from CatPriceSPOVal));

  foreach v_Table in array demo.GeneratedTables() loop
    execute format('select count(*) from public.%I', v_Table) into v_Count;
    TableName := v_Table;
    RowCount := v_Count;
    return next;
  end loop;
end
$$;
