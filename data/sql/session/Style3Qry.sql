-- The style-3 price list of one package and hotel: pg_temp.Style3Qry and the steps it calls.
-- The rows come priced from the back office's view PriceListExtV; the template adds the
-- early-booking percentage and base (the package's services that early booking is paid on), the
-- special offers of each row (dbo.PLSpoVals), the kick-back and the discount. The working tables
-- live with the session and lose their rows at the end of each transaction, so a call finds
-- them empty and leaves nothing behind, whether it succeeds or fails. Needs pg_temp.Flights
-- (TmpFlightQry, InsTmpFlight) and the Common and PriceListCommon session functions.

-- Makes the working tables ready for a call: created once per session, emptied of the rows of
-- an earlier call in the same transaction. Style3XXX holds the price rows (the early-booking
-- base and percentage with two places), Style3EBTbl the rule lines in their order of choice,
-- Style3yyy the lines whose services include the hotel, Style3EBAmountTbl the summed prices of
-- their services that early booking is paid on.
create or replace function pg_temp.Style3Tables() returns void
language plpgsql volatile as $$
begin
  if to_regclass('pg_temp.Style3EBAmountTbl') is not null then
    delete from pg_temp.Style3XXX;
    delete from pg_temp.Style3EBTbl;
    delete from pg_temp.Style3yyy;
    delete from pg_temp.Style3EBAmountTbl;
    return;
  end if;
  create temp table pg_temp.Style3XXX (
    UKey text,
    PriceListNo integer, Package varchar(10), PriceAID integer, PRecNo integer,
    HAPRecID integer,
    Hotel varchar(10), Room varchar(10), Accom varchar(10), Board varchar(10), Adl integer,
    CheckIn timestamp(0), Night integer, Cur varchar(10),
    AdlPrice numeric(18,2), EBed1 numeric(18,2), EBed2 numeric(18,2),
    SaleAdl numeric(18,2), SaleExtBed1 numeric(18,2), SaleExtBed2 numeric(18,2),
    SaleChdG1 numeric(18,2), SaleChdG2 numeric(18,2), SaleChdG3 numeric(18,2),
    SaleChdG4 numeric(18,2),
    C1A1 numeric(5,2), C1A2 numeric(5,2), C2A1 numeric(5,2), C2A2 numeric(5,2),
    C3A1 numeric(5,2), C3A2 numeric(5,2), C4A1 numeric(5,2), C4A2 numeric(5,2),
    HAdult integer, C1 integer, C2 integer, C3 integer, C4 integer,
    Market varchar(10), PasEBValid varchar(1), PLSpoExists smallint, FlightClass varchar(10),
    SaleBegDate timestamp(0), SaleEndDate timestamp(0),
    ResBegDate timestamp(0), ResEndDate timestamp(0), SaleSpoNo integer,
    PLDepFlight varchar(10),
    HotCat varchar(10), HotelCountry integer, HotelCity integer, HotChdPrice numeric(18,2),
    SalePrice numeric(18,2), OldSalePrice numeric(18,2), Accomodation text,
    EBAmount numeric(18,2), PasEBPer numeric(18,2),
    SpoPer numeric(18,2), SpoAdlVal numeric(18,2), SpoExtB1Val numeric(18,2),
    SpoExtB2Val numeric(18,2), SpoChdGrp1Val numeric(18,2), SpoChdGrp2Val numeric(18,2),
    SpoChdGrp3Val numeric(18,2), SpoChdGrp4Val numeric(18,2),
    SpoFlightTot numeric(18,2), SpoHotelTot numeric(18,2),
    PasEBValidFlight smallint, PasEBValidHotel smallint,
    EBFlightValid smallint, EBHotelValid smallint,
    HKB_Exists smallint, HKB_PriceType smallint, HKB_CalcType smallint,
    HKB_AdlPrice numeric(18,2), HKB_SupPer numeric(18,2), HKB_EBOpt smallint,
    HKB_Cur varchar(10), HKB_Amount numeric(18,2),
    HotSaleAdl numeric(18,2), HotSaleExtBed1 numeric(18,2), HotSaleExtBed2 numeric(18,2)
  );
  create temp table pg_temp.Style3EBTbl (
    ChoiceNo bigint, LineID integer, Room varchar(10), Board varchar(10),
    ResBegDate timestamp(0), ResEndDate timestamp(0), MinDay integer, MaxDay integer,
    DoW varchar(7), PasEBPer numeric(5,2)
  );
  create temp table pg_temp.Style3yyy (
    CatPricePID integer
  );
  create temp table pg_temp.Style3EBAmountTbl (
    CatPricePID integer, SaleAdl numeric(18,2), SaleExtBed1 numeric(18,2),
    SaleExtBed2 numeric(18,2), SaleChdG1 numeric(18,2), SaleChdG2 numeric(18,2),
    SaleChdG3 numeric(18,2), SaleChdG4 numeric(18,2)
  );
  perform pg_temp.MakeWorkTables(array['Style3XXX', 'Style3EBTbl', 'Style3yyy',
                                       'Style3EBAmountTbl']);
end
$$;

-- The document of the rows of Style3XXX: References as the TourIndex list has them, then the
-- price rows as PriceList / Hotel / Room / Date / Price, a level's element starting where a
-- value of it or of a level above changes from the previous row in price order (a Room per
-- price header, a Date per price line). Free of the characters that XML 1.0 forbids.
create or replace function pg_temp.Style3Document(
  p_Market text, p_HotelCountry integer, p_HotelCity integer, p_DepCity integer,
  p_ArrCity integer, p_DepCountry integer, p_ArrCountry integer)
returns text
language plpgsql volatile as $$
declare
  v_Doc text;
begin
  with Codes as materialized (
    select distinct x.Hotel, x.HotCat, x.Room, x.Accom, x.Board from pg_temp.Style3XXX x
  ),
  Ordered as (
    select x.*,
           row(x.PriceListNo, x.Package, x.FlightClass, x.SaleBegDate, x.SaleEndDate,
               x.ResBegDate, x.ResEndDate, x.Cur, x.SaleSpoNo) as ListKey,
           row(x.Hotel, x.HotelCountry, x.HotelCity) as HotelKey,
           row(x.Room, x.Accom, x.Board, x.PriceAID, x.C1A1, x.C1A2, x.C2A1, x.C2A2, x.C3A1,
               x.C3A2, x.C4A1, x.C4A2) as RoomKey,
           row(x.PRecNo, x.CheckIn, x.Night) as DateKey,
           row_number() over (order by x.Hotel collate "C", x.Room collate "C",
                                       x.Accom collate "C", x.Board collate "C", x.CheckIn,
                                       x.Night, x.HAdult, x.C4, x.C3, x.C2, x.C1, x.PriceAID,
                                       x.PRecNo, x.HAPRecID) as n
    from pg_temp.Style3XXX x
  ),
  Marked as (
    select o.*,
           o.ListKey is distinct from lag(o.ListKey) over w as NewList,
           o.HotelKey is distinct from lag(o.HotelKey) over w as NewHotel,
           o.RoomKey is distinct from lag(o.RoomKey) over w as NewRoom,
           o.DateKey is distinct from lag(o.DateKey) over w as NewDate
    from Ordered o
    window w as (order by o.n)
  ),
  Tagged as (
    select m.*,
           lead(m.NewList, 1, true) over w as EndList,
           lead(m.NewList or m.NewHotel, 1, true) over w as EndHotel,
           lead(m.NewList or m.NewHotel or m.NewRoom, 1, true) over w as EndRoom,
           lead(m.NewList or m.NewHotel or m.NewRoom or m.NewDate, 1, true) over w as EndDate
    from Marked m
    window w as (order by m.n)
  ),
  PriceListText as (
    select string_agg(
             pg_temp.LevelText(
               t.NewList, t.NewHotel, t.NewRoom, t.NewDate,
               t.EndList, t.EndHotel, t.EndRoom, t.EndDate,
               xmlelement(name "PriceList",
                 xmlattributes(t.PriceListNo as "PriceListNo", t.Package as "Package",
                               t.FlightClass as "FlightClass", t.SaleBegDate as "SaleBegDate",
                               t.SaleEndDate as "SaleEndDate", t.ResBegDate as "ResBegDate",
                               t.ResEndDate as "ResEndDate", t.Cur as "Cur",
                               t.SaleSpoNo as "SaleSpoNo")),
               t.Hotel, t.HotelCountry, t.HotelCity,
               xmlelement(name "Room",
                 xmlattributes(t.Room as "Room", t.Accom as "Accom", t.Board as "Board",
                               t.PriceAID as "PriceAID",
                               t.C1A1 as "C1A1", t.C1A2 as "C1A2", t.C2A1 as "C2A1",
                               t.C2A2 as "C2A2", t.C3A1 as "C3A1", t.C3A2 as "C3A2",
                               t.C4A1 as "C4A1", t.C4A2 as "C4A2")),
               xmlelement(name "Date",
                 xmlattributes(t.PRecNo as "PRecNo", t.CheckIn as "CheckIn",
                               t.Night as "Night")),
               xmlelement(name "Price",
                 xmlattributes(t.UKey as "UKey", t.HAPRecID as "PriceRecID",
                               t.Accomodation as "Accomodation", t.HAdult as "Adult",
                               t.C1 as "C1", t.C2 as "C2", t.C3 as "C3", t.C4 as "C4",
                               t.AdlPrice as "AdlPrice", t.EBed1 as "EBed1",
                               t.EBed2 as "EBed2", t.SaleChdG1 as "SaleChdG1",
                               t.SaleChdG2 as "SaleChdG2", t.SaleChdG3 as "SaleChdG3",
                               t.SaleChdG4 as "SaleChdG4", t.SalePrice as "SalePrice",
                               t.OldSalePrice as "OldSalePrice",
                               t.PasEBPer as "PasEBPer"))),
             '' order by t.n) as Body
    from Tagged t
  )
  select '<PriceLists>'
         || pg_temp.PriceListReferences(p_Market, p_HotelCountry, p_HotelCity, p_DepCity,
                                        p_ArrCity, p_DepCountry, p_ArrCountry,
                                        (select array_agg(distinct c.Hotel) from Codes c),
                                        (select array_agg(distinct c.HotCat) from Codes c),
                                        (select array_agg(distinct c.Room) from Codes c),
                                        (select array_agg(distinct c.Accom) from Codes c),
                                        (select array_agg(distinct c.Board) from Codes c), true)
         || coalesce((select p.Body from PriceListText p), '')
         || '</PriceLists>'
    into v_Doc;
  return pg_temp.XmlSafe(v_Doc);
end
$$;

-- Prices every price line and occupancy of hotel p_Hotel in package p_CatPackId from today on
-- (the window p_MinCheckIn to p_MaxCheckIn is accepted and ignored) and returns the document
-- (NULL when nothing is priced) and hasEB (1 when a price carries an early-booking percentage;
-- only with p_WithEB 1). p_hasEB is the caller's in-out value; it is reset here. Writes nothing
-- to the back office.
create or replace function pg_temp.Style3Qry(
  p_CatPackId integer, p_Hotel text, p_MinCheckIn timestamp, p_MaxCheckIn timestamp,
  p_WithEB integer, p_hasEB integer)
returns table (doc text, "hasEB" smallint)
language plpgsql volatile
set jit = off
set work_mem = '64MB'
as $$
declare
  v_Now timestamp := pg_temp.HbNow();
  v_Today timestamp := dbo.DateOnly(pg_temp.HbNow());
  v_hasEB smallint := 0;
  v_Market varchar(10);
  v_Operator varchar(10);
  v_HolPack varchar(10);
  v_DepCity integer;
  v_ArrCity integer;
  v_HotelCity integer;
  v_HotelCountry integer;
  v_Plan record;
begin
  -- The flights of the package must have been built on this connection.
  perform 1 from pg_temp.Flights limit 1;

  select P.Market, P.Operator, P.HolPack, P.DepCity, P.ArrCity
    into v_Market, v_Operator, v_HolPack, v_DepCity, v_ArrCity
  from CatalogPack P where P.RecID = p_CatPackId;
  select h.Location, pg_temp.Country(h.Location) into v_HotelCity, v_HotelCountry
  from Hotel h where h.Code = p_Hotel order by h.RecID limit 1;

  perform pg_temp.Style3Tables();

  -- The rows: the view's active lines of the hotel from today on, by occupancy, with the
  -- package's values, the start values of the rules and the line's kick-back rule.
  insert into pg_temp.Style3XXX
  select v.PriceListNo || '-' || v.PriceAID || '-' || v.PRecNo || '-' || v.HAPRecID,
         v.PriceListNo, P.HolPack, v.PriceAID, v.PRecNo, v.HAPRecID,
         v.Hotel, v.Room, v.Accom, v.Board, v.Adl, v.CheckIn, v.Night, v.Cur,
         v.SalePrice,
         case when v.HAdult - v.Adl >= 1 then v.SaleExtBed1 else 0 end,
         case when v.HAdult - v.Adl >= 2 then v.SaleExtBed2 else 0 end,
         v.SaleAdl, v.SaleExtBed1, v.SaleExtBed2,
         case when v.HChdAgeG1 > 0 then v.SaleChdG1 * v.HChdAgeG1 else 0 end,
         case when v.HChdAgeG2 > 0 then v.SaleChdG2 * v.HChdAgeG2 else 0 end,
         case when v.HChdAgeG3 > 0 then v.SaleChdG3 * v.HChdAgeG3 else 0 end,
         case when v.HChdAgeG4 > 0 then v.SaleChdG4 * v.HChdAgeG4 else 0 end,
         v.ChdG1Age1, v.ChdG1Age2, v.ChdG2Age1, v.ChdG2Age2, v.ChdG3Age1, v.ChdG3Age2,
         coalesce(v.ChdG4Age1, 0), coalesce(v.ChdG4Age2, 0),
         v.HAdult, v.HChdAgeG1, v.HChdAgeG2, v.HChdAgeG3, v.HChdAgeG4,
         P.Market, P.PasEBValid, P.PLSpoExists, P.FlightClass,
         P.SaleBegDate, P.SaleEndDate, P.BegDate, P.EndDate, P.SaleSpoNo, v.DepFlight,
         h.Category, v_HotelCountry, v_HotelCity, v.HotChdPrice,
         v.CalcSalePrice, v.CalcSalePrice, v.AccomFullName, 0, 0,
         0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         1, 1, 1, 1,
         case when kb.Found then 1 else 0 end,
         kb.PriceType, kb.CalcType, kb.AdlPrice, kb.SupPer, kb.EBOpt, kb.Cur, 0,
         v.HotSaleAdl, v.HotSaleExtBed1, v.HotSaleExtBed2
  from PriceListExtV v
  join CatalogPack P on P.RecID = v.PriceListNo
  join Hotel h on h.Code = v.Hotel
  left join lateral pg_temp.KickBackRule(v.Hotel, P.Market, v_Today, v.CheckIn, v.Night,
                                         v.Room, v.Accom, v.Board) kb on true
  where v.PriceListNo = p_CatPackId and v.Hotel = p_Hotel and v.HotStatus = 1
    and v.CheckIn >= v_Today;
  if not found then
    return query select null::text, v_hasEB;
    return;
  end if;

  if p_WithEB = 1 then
    perform pg_temp.ServiceEarlyBooking('Style3', p_CatPackId, p_Hotel, v_Today, v_Market,
                                        v_Operator, v_HolPack);
  end if;
  select * into v_Plan from pg_temp.PlanEBValid(p_CatPackId);
  perform pg_temp.Style3Offers(p_CatPackId, v_Now, v_Plan.EBFlightValid, v_Plan.EBHotelValid);
  perform pg_temp.PriceListFinish('Style3', v_Today);

  if exists (select 1 from pg_temp.Style3XXX where PasEBPer > 0) then
    v_hasEB := 1;
  end if;
  return query select pg_temp.Style3Document(v_Market, v_HotelCountry, v_HotelCity, v_DepCity,
                                             v_ArrCity, pg_temp.Country(v_DepCity),
                                             pg_temp.Country(v_ArrCity)),
                      v_hasEB;
end
$$;

-- The special offers of the rows: a row without a departure flight takes the package's
-- outward "FLIGHT" service of its line (lowest step, then record); a row of a package with
-- offers takes its values from dbo.PLSpoVals (p_EBFlightValid, p_EBHotelValid: whether early
-- booking is paid on the flight and the hotel step), then the percentage and the amounts change
-- its prices.
create or replace function pg_temp.Style3Offers(p_CatPackId integer, p_Now timestamp,
                                                p_EBFlightValid smallint,
                                                p_EBHotelValid smallint)
returns void
language plpgsql volatile as $$
begin
  update pg_temp.Style3XXX x
  set PLDepFlight = f.Service
  from (select distinct on (x.PRecNo) x.PRecNo, s.Service
        from (select distinct x.PRecNo from pg_temp.Style3XXX x
              where coalesce(trim(x.PLDepFlight), '') = '') x
        join CatServiceNdx n on n.CatPackID = p_CatPackId and n.CatPricePID = x.PRecNo
        join CatService s on s.CatPackID = n.CatPackID and s.RecNo = n.ServiceRecNo
        where s.ServiceType = 'FLIGHT' and s.DA = 0
        order by x.PRecNo, s.StepNo nulls last, s.RecNo) f
  where x.PRecNo = f.PRecNo and coalesce(trim(x.PLDepFlight), '') = '';

  if not exists (select 1 from pg_temp.Style3XXX where PLSpoExists = 1) then
    return;
  end if;
  update pg_temp.Style3XXX x
  set SpoPer = o.SpoPer, SpoAdlVal = o.AdlVal, SpoExtB1Val = o.ExtB1Val,
      SpoExtB2Val = o.ExtB2Val, SpoChdGrp1Val = o.ChdGrp1Val, SpoChdGrp2Val = o.ChdGrp2Val,
      SpoChdGrp3Val = o.ChdGrp3Val, SpoChdGrp4Val = o.ChdGrp4Val,
      SpoFlightTot = o.FlightTot, SpoHotelTot = o.HotelTot,
      PasEBValidFlight = o.PEBValidForFlight, PasEBValidHotel = o.PEBValidForHotel,
      EBFlightValid = p_EBFlightValid, EBHotelValid = p_EBHotelValid
  from (select x.UKey, v.*
        from pg_temp.Style3XXX x
        cross join lateral dbo.PLSpoVals(0, x.PriceListNo, p_Now, x.CheckIn, x.Night, x.Hotel,
                                         x.Room, x.Accom, x.Board, x.Adl, x.HAdult, x.C1, x.C2,
                                         x.C3, x.C4, x.HotelCity, x.HotCat, 0, x.PLDepFlight,
                                         '', '') v
        where x.PLSpoExists = 1) o
  where x.UKey = o.UKey;

  perform pg_temp.PriceListOffers('Style3', true);
end
$$;
