-- The only-hotel price list of one package and hotel: pg_temp.TourIndexOnlyHotelQry and the
-- steps it calls. It prices as the TourIndex list does, but every room, board, accommodation and
-- occupancy (no visibility tests, no market limits, any number of adults), takes its child
-- extras from dbo.HotChdCalc, its early-booking base from the package's services that early
-- booking is paid on and its offer amounts from dbo.PLSpoVals, and knows no flights. The working
-- tables live with the session and lose their rows at the end of each transaction, so a call
-- finds them empty and leaves nothing behind, whether it succeeds or fails. Needs the Common and
-- PriceListCommon session functions; reads no pg_temp.Flights.

-- Makes the working tables ready for a call: created once per session, emptied of the rows of
-- an earlier call in the same transaction. OnlyHotelX1 holds the priced lines, OnlyHotelXXX the
-- price rows (the early-booking base whole, the percentage with two places), OnlyHotelEBTbl the
-- rule lines in their order of choice, OnlyHotelyyy the lines whose services include the hotel,
-- OnlyHotelEBAmountTbl the summed prices of their services that early booking is paid on.
create or replace function pg_temp.OnlyHotelTables() returns void
language plpgsql volatile as $$
begin
  if to_regclass('pg_temp.OnlyHotelEBAmountTbl') is not null then
    delete from pg_temp.OnlyHotelX1;
    delete from pg_temp.OnlyHotelXXX;
    delete from pg_temp.OnlyHotelEBTbl;
    delete from pg_temp.OnlyHotelyyy;
    delete from pg_temp.OnlyHotelEBAmountTbl;
    return;
  end if;
  create temp table pg_temp.OnlyHotelX1 (
    PriceListNo integer, ARecNo integer, PRecNo integer,
    Hotel varchar(10), Room varchar(10), Accom varchar(10), Board varchar(10), Adl integer,
    CheckIn timestamp(0), Night integer, Cur varchar(10), SalePrice numeric(18,2),
    SaleAdl numeric(18,2), SaleExtBed1 numeric(18,2), SaleExtBed2 numeric(18,2),
    SaleChdG1 numeric(18,2), SaleChdG2 numeric(18,2), SaleChdG3 numeric(18,2),
    SaleChdG4 numeric(18,2),
    ChdG1Age1 numeric(5,2), ChdG1Age2 numeric(5,2), ChdG2Age1 numeric(5,2),
    ChdG2Age2 numeric(5,2), ChdG3Age1 numeric(5,2), ChdG3Age2 numeric(5,2),
    ChdG4Age1 numeric(5,2), ChdG4Age2 numeric(5,2),
    HotelChdRecNo integer,
    HotSaleAdl numeric(18,2), HotSaleExtBed1 numeric(18,2), HotSaleExtBed2 numeric(18,2),
    PLDepFlight varchar(10),
    HolPack varchar(10), Market varchar(10), PasEBValid varchar(1), PLSpoExists smallint,
    SaleBegDate timestamp(0), SaleEndDate timestamp(0),
    ResBegDate timestamp(0), ResEndDate timestamp(0),
    HotCat varchar(10), HotLocation integer, ChdCalcSale smallint
  );
  create temp table pg_temp.OnlyHotelXXX (
    UKey text,
    PriceListNo integer, Package varchar(10), ARecNo integer, PRecNo integer, HAPRecID integer,
    Hotel varchar(10), Room varchar(10), Accom varchar(10), Board varchar(10), Adl integer,
    CheckIn timestamp(0), Night integer, Cur varchar(10),
    SaleAdl numeric(18,2), SaleExtBed1 numeric(18,2), SaleExtBed2 numeric(18,2),
    SaleChdG1 numeric(18,2), SaleChdG2 numeric(18,2), SaleChdG3 numeric(18,2),
    SaleChdG4 numeric(18,2),
    C1A1 numeric(5,2), C1A2 numeric(5,2), C2A1 numeric(5,2), C2A2 numeric(5,2),
    C3A1 numeric(5,2), C3A2 numeric(5,2), C4A1 numeric(5,2), C4A2 numeric(5,2),
    HAdult integer, C1 integer, C2 integer, C3 integer, C4 integer,
    Market varchar(10), PasEBValid varchar(1), PLSpoExists smallint,
    SaleBegDate timestamp(0), SaleEndDate timestamp(0),
    ResBegDate timestamp(0), ResEndDate timestamp(0), PLDepFlight varchar(10),
    HotCat varchar(10), HotelCountry integer, HotelCity integer, HotChdPrice numeric(18,2),
    SalePrice numeric(18,2), OldSalePrice numeric(18,2), Accomodation text, EBAmount integer,
    PasEBPer numeric(5,2),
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
  create temp table pg_temp.OnlyHotelEBTbl (
    ChoiceNo bigint, LineID integer, Room varchar(10), Board varchar(10),
    ResBegDate timestamp(0), ResEndDate timestamp(0), MinDay integer, MaxDay integer,
    DoW varchar(7), PasEBPer numeric(5,2)
  );
  create temp table pg_temp.OnlyHotelyyy (
    CatPricePID integer
  );
  create temp table pg_temp.OnlyHotelEBAmountTbl (
    CatPricePID integer, SaleAdl numeric(18,2), SaleExtBed1 numeric(18,2),
    SaleExtBed2 numeric(18,2), SaleChdG1 numeric(18,2), SaleChdG2 numeric(18,2),
    SaleChdG3 numeric(18,2), SaleChdG4 numeric(18,2)
  );
  perform pg_temp.MakeWorkTables(array['OnlyHotelX1', 'OnlyHotelXXX', 'OnlyHotelEBTbl',
                                       'OnlyHotelyyy', 'OnlyHotelEBAmountTbl']);
end
$$;

-- Fills OnlyHotelXXX: one row per priced line and occupancy of its hotel, room and
-- accommodation, with its label (captions p_AdlCap, p_ChdCap), child rule and extras
-- (dbo.HotChdCalc), kick-back rule (market p_Market, on sale p_Today), base price and the start
-- values of the rules.
create or replace function pg_temp.OnlyHotelPriceRows(p_Today timestamp, p_Market text,
                                                      p_HotelCountry integer,
                                                      p_HotelCity integer, p_AdlCap text,
                                                      p_ChdCap text)
returns void
language plpgsql volatile as $$
begin
  insert into pg_temp.OnlyHotelXXX
  with Occupied as (
    select c.*, hap.RecID as HAPRecID, hap.Adult as HAdult,
           coalesce(hap.ChdAgeG1, 0) as K1, coalesce(hap.ChdAgeG2, 0) as K2,
           coalesce(hap.ChdAgeG3, 0) as K3, coalesce(hap.ChdAgeG4, 0) as K4
    from pg_temp.OnlyHotelX1 c
    join HotelAccomPax hap on hap.Hotel = c.Hotel and hap.Room = c.Room and hap.Accom = c.Accom
  ),
  Extras as (
    select o.*, x.ChdG1Price as X1, x.ChdG2Price as X2, x.ChdG3Price as X3,
           x.ChdG4Price as X4
    from Occupied o
    left join lateral pg_temp.ChildRule(o.PriceListNo, o.HotelChdRecNo, o.HAdult, o.K1, o.K2,
                                        o.K3, o.K4) r on true
    cross join lateral dbo.HotChdCalc(
      coalesce(r.ChdG1PriceN1, 0), coalesce(r.ChdG1PriceN2, 0), coalesce(r.ChdG1PriceN3, 0),
      coalesce(r.ChdG1PriceN4, 0), coalesce(r.ChdG2PriceN1, 0), coalesce(r.ChdG2PriceN2, 0),
      coalesce(r.ChdG2PriceN3, 0), coalesce(r.ChdG2PriceN4, 0), coalesce(r.ChdG3PriceN1, 0),
      coalesce(r.ChdG3PriceN2, 0), coalesce(r.ChdG3PriceN3, 0), coalesce(r.ChdG3PriceN4, 0),
      coalesce(r.ChdG4PriceN1, 0), coalesce(r.ChdG4PriceN2, 0), coalesce(r.ChdG4PriceN3, 0),
      coalesce(r.ChdG4PriceN4, 0), o.K1, o.K2, o.K3, o.K4, o.ChdCalcSale,
      coalesce(r.ChdG1Out, 'N'), o.ChdG1Age1, o.ChdG1Age2, o.ChdG2Age1, o.ChdG2Age2,
      o.ChdG3Age1, o.ChdG3Age2, o.ChdG4Age1, o.ChdG4Age2, o.PriceListNo, 0, 0, 0, 0) x
  ),
  Priced as (
    -- The base price: the line's price for its base beds, the extra beds used, each group's
    -- children at its child price with its extra; each group's child price takes its share of
    -- the extra (per child, with two places) and then holds the group's total.
    select e.*,
           round(coalesce(e.SalePrice, 0)
                 + case when e.HAdult - e.Adl >= 1 then coalesce(e.SaleExtBed1, 0) else 0 end
                 + case when e.HAdult - e.Adl >= 2 then coalesce(e.SaleExtBed2, 0) else 0 end
                 + case when e.K1 > 0 then e.SaleChdG1 * e.K1 + e.X1 else 0 end
                 + case when e.K2 > 0 then e.SaleChdG2 * e.K2 + e.X2 else 0 end
                 + case when e.K3 > 0 then e.SaleChdG3 * e.K3 + e.X3 else 0 end
                 + case when e.K4 > 0 then e.SaleChdG4 * e.K4 + e.X4 else 0 end, 2) as Base,
           case when e.K1 > 0 then round(round(e.SaleChdG1 + e.X1 / e.K1, 2) * e.K1, 2) else 0 end
             as Chd1,
           case when e.K2 > 0 then round(round(e.SaleChdG2 + e.X2 / e.K2, 2) * e.K2, 2) else 0 end
             as Chd2,
           case when e.K3 > 0 then round(round(e.SaleChdG3 + e.X3 / e.K3, 2) * e.K3, 2) else 0 end
             as Chd3,
           case when e.K4 > 0 then round(round(e.SaleChdG4 + e.X4 / e.K4, 2) * e.K4, 2) else 0 end
             as Chd4,
           case when e.K1 > 0 then e.X1 else 0 end + case when e.K2 > 0 then e.X2 else 0 end
           + case when e.K3 > 0 then e.X3 else 0 end + case when e.K4 > 0 then e.X4 else 0 end
             as HotChd
    from Extras e
  )
  select q.PriceListNo || '-' || q.ARecNo || '-' || q.PRecNo || '-' || q.HAPRecID,
         q.PriceListNo, q.HolPack, q.ARecNo, q.PRecNo, q.HAPRecID,
         q.Hotel, q.Room, q.Accom, q.Board, q.Adl, q.CheckIn, q.Night, q.Cur,
         q.SaleAdl, q.SaleExtBed1, q.SaleExtBed2, q.Chd1, q.Chd2, q.Chd3, q.Chd4,
         q.ChdG1Age1, q.ChdG1Age2, q.ChdG2Age1, q.ChdG2Age2,
         q.ChdG3Age1, q.ChdG3Age2, coalesce(q.ChdG4Age1, 0), coalesce(q.ChdG4Age2, 0),
         q.HAdult, q.K1, q.K2, q.K3, q.K4,
         q.Market, q.PasEBValid, q.PLSpoExists,
         q.SaleBegDate, q.SaleEndDate, q.ResBegDate, q.ResEndDate, q.PLDepFlight,
         q.HotCat, p_HotelCountry, p_HotelCity, q.HotChd,
         q.Base, q.Base,
         pg_temp.OccupancyLabel(q.HAdult, q.K1, q.K2, q.K3, q.K4, q.ChdG1Age1, q.ChdG1Age2,
                                q.ChdG2Age1, q.ChdG2Age2, q.ChdG3Age1, q.ChdG3Age2,
                                q.ChdG4Age1, q.ChdG4Age2, p_AdlCap, p_ChdCap),
         0, 0,
         0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         1, 1, 1, 1,
         case when kb.Found then 1 else 0 end, kb.PriceType, kb.CalcType, kb.AdlPrice,
         kb.SupPer, kb.EBOpt, kb.Cur, 0,
         q.HotSaleAdl, q.HotSaleExtBed1, q.HotSaleExtBed2
  from Priced q
  left join lateral pg_temp.KickBackRule(q.Hotel, p_Market, p_Today, q.CheckIn, q.Night,
                                         q.Room, q.Accom, q.Board) kb on true;
end
$$;

-- The document of the rows of OnlyHotelXXX: References as the TourIndex list has them but
-- without flights, then the price rows as the TourIndex list writes them, without a flight
-- class. Free of the characters that XML 1.0 forbids.
create or replace function pg_temp.OnlyHotelDocument(p_Market text, p_HotelCountry integer,
                                                     p_HotelCity integer, p_DepCity integer,
                                                     p_ArrCity integer, p_DepCountry integer,
                                                     p_ArrCountry integer)
returns text
language plpgsql volatile as $$
declare
  v_Doc text;
begin
  with Codes as materialized (
    select distinct x.Hotel, x.HotCat, x.Room, x.Accom, x.Board from pg_temp.OnlyHotelXXX x
  ),
  Ordered as (
    select x.*,
           row(x.PriceListNo, x.Package, x.SaleBegDate, x.SaleEndDate, x.ResBegDate,
               x.ResEndDate, x.Cur) as ListKey,
           row(x.Hotel, x.HotelCountry, x.HotelCity) as HotelKey,
           row(x.Room, x.Accom, x.Board, x.C1A1, x.C1A2, x.C2A1, x.C2A2, x.C3A1, x.C3A2, x.C4A1,
               x.C4A2) as RoomKey,
           row(x.CheckIn, x.Night) as DateKey,
           row_number() over (order by x.Hotel collate "C", x.Room collate "C",
                                       x.Accom collate "C", x.Board collate "C", x.CheckIn,
                                       x.Night, x.HAdult, x.C4, x.C3, x.C2, x.C1, x.ARecNo,
                                       x.PRecNo, x.HAPRecID) as n
    from pg_temp.OnlyHotelXXX x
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
                 xmlattributes(t.PriceListNo as "PLNo", t.Package as "Package",
                               t.SaleBegDate as "SaleBegDate", t.SaleEndDate as "SaleEndDate",
                               t.ResBegDate as "ResBegDate", t.ResEndDate as "ResEndDate",
                               t.Cur as "Cur")),
               t.Hotel, t.HotelCountry, t.HotelCity,
               xmlelement(name "Room",
                 xmlattributes(t.Room as "Room", t.Accom as "Accom", t.Board as "Board",
                               t.C1A1 as "C1A1", t.C1A2 as "C1A2", t.C2A1 as "C2A1",
                               t.C2A2 as "C2A2", t.C3A1 as "C3A1", t.C3A2 as "C3A2",
                               t.C4A1 as "C4A1", t.C4A2 as "C4A2")),
               xmlelement(name "Date", xmlattributes(t.CheckIn as "CheckIn", t.Night as "Night")),
               xmlelement(name "Price", xmlattributes(t.UKey as "UKey", t.Accomodation as "Place",
                                                      t.SalePrice as "Price"))),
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
                                        (select array_agg(distinct c.Board) from Codes c), false)
         || coalesce((select p.Body from PriceListText p), '')
         || '</PriceLists>'
    into v_Doc;
  return pg_temp.XmlSafe(v_Doc);
end
$$;

-- Prices every line and occupancy of hotel p_Hotel in package p_CatPackId from today on (the
-- window p_MinCheckIn to p_MaxCheckIn is accepted and ignored) and returns the document (NULL
-- when nothing is priced) and hasEB (1 when a price carries an early-booking percentage; only
-- with p_WithEB 1). p_hasEB is the caller's in-out value; it is reset here. Writes nothing to the
-- back office.
create or replace function pg_temp.TourIndexOnlyHotelQry(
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
  v_AdlCap text;
  v_ChdCap text;
  v_HotelCity integer;
  v_HotelCountry integer;
  v_Plan record;
begin
  select P.Market, P.Operator, P.HolPack, P.DepCity, P.ArrCity
    into v_Market, v_Operator, v_HolPack, v_DepCity, v_ArrCity
  from CatalogPack P where P.RecID = p_CatPackId;
  select pr.PLAdlCap, pr.PLChdCap into v_AdlCap, v_ChdCap
  from ParamPrice pr where pr.Market = v_Market;
  v_AdlCap := coalesce(v_AdlCap, 'Adl');
  v_ChdCap := coalesce(v_ChdCap, 'Chd');
  select h.Location, pg_temp.Country(h.Location) into v_HotelCity, v_HotelCountry
  from Hotel h where h.Code = p_Hotel order by h.RecID limit 1;

  perform pg_temp.OnlyHotelTables();

  -- The candidates: the active lines of the hotel from today on, of every room, board and
  -- accommodation the hotel has.
  insert into pg_temp.OnlyHotelX1
  select P.RecID, pa.RecNo, pp.RecNo, pa.Hotel, pa.Room, pa.Accom, pa.Board, pa.Adl,
         pp.CheckIn, pp.Night, pa.SaleCur, pp.SalePrice, pp.SaleAdl, pp.SaleExtBed1,
         pp.SaleExtBed2, pp.SaleChdG1, pp.SaleChdG2, pp.SaleChdG3, pp.SaleChdG4,
         pp.ChdG1Age1, pp.ChdG1Age2, pp.ChdG2Age1, pp.ChdG2Age2,
         pp.ChdG3Age1, pp.ChdG3Age2, pp.ChdG4Age1, pp.ChdG4Age2,
         pp.HotelChdRecNo, pp.HotSaleAdl, pp.HotSaleExtBed1, pp.HotSaleExtBed2, pp.DepFlight,
         P.HolPack, P.Market, P.PasEBValid, P.PLSpoExists,
         P.SaleBegDate, P.SaleEndDate, P.BegDate, P.EndDate,
         h.Category, h.Location, h.ChdCalcSale
  from CatPriceA pa
  join CatPriceP pp on pp.CatPackID = pa.CatPackID and pp.PriceAID = pa.RecNo
  join CatalogPack P on P.RecID = pa.CatPackID
  join Hotel h on h.Code = pa.Hotel
  join HotelRoom hr on hr.Hotel = pa.Hotel and hr.Code = pa.Room
  join HotelAccom ha on ha.Hotel = pa.Hotel and ha.Room = pa.Room and ha.Code = pa.Accom
  join HotelBoard hb on hb.Hotel = pa.Hotel and hb.Code = pa.Board
  join HotelCat hc on hc.Code = h.Category
  where pa.CatPackID = p_CatPackId and pa.Status = 1 and pa.Hotel = p_Hotel
    and pp.CheckIn >= v_Today;
  if not found then
    return query select null::text, v_hasEB;
    return;
  end if;

  perform pg_temp.OnlyHotelPriceRows(v_Today, v_Market, v_HotelCountry, v_HotelCity, v_AdlCap,
                                     v_ChdCap);
  if p_WithEB = 1 then
    perform pg_temp.ServiceEarlyBooking('OnlyHotel', p_CatPackId, p_Hotel, v_Today, v_Market,
                                        v_Operator, v_HolPack);
  end if;

  -- Offer amounts, without a percentage, where the package has offers.
  if exists (select 1 from pg_temp.OnlyHotelXXX where PLSpoExists = 1) then
    select * into v_Plan from pg_temp.PlanEBValid(p_CatPackId);
    update pg_temp.OnlyHotelXXX x
    set SpoAdlVal = o.AdlVal, SpoExtB1Val = o.ExtB1Val, SpoExtB2Val = o.ExtB2Val,
        SpoChdGrp1Val = o.ChdGrp1Val, SpoChdGrp2Val = o.ChdGrp2Val,
        SpoChdGrp3Val = o.ChdGrp3Val, SpoChdGrp4Val = o.ChdGrp4Val,
        SpoFlightTot = o.FlightTot, SpoHotelTot = o.HotelTot,
        PasEBValidFlight = o.PEBValidForFlight, PasEBValidHotel = o.PEBValidForHotel,
        EBFlightValid = v_Plan.EBFlightValid, EBHotelValid = v_Plan.EBHotelValid
    from (select x.UKey, v.*
          from pg_temp.OnlyHotelXXX x
          cross join lateral dbo.PLSpoVals(0, x.PriceListNo, v_Now, x.CheckIn, x.Night, x.Hotel,
                                           x.Room, x.Accom, x.Board, x.Adl, x.HAdult, x.C1,
                                           x.C2, x.C3, x.C4, x.HotelCity, x.HotCat, 0,
                                           x.PLDepFlight, '', '') v
          where x.PLSpoExists = 1) o
    where x.UKey = o.UKey;
    perform pg_temp.PriceListOffers('OnlyHotel', false);
  end if;
  perform pg_temp.PriceListFinish('OnlyHotel', v_Today);

  if exists (select 1 from pg_temp.OnlyHotelXXX where PasEBPer > 0) then
    v_hasEB := 1;
  end if;
  return query select pg_temp.OnlyHotelDocument(v_Market, v_HotelCountry, v_HotelCity,
                                                v_DepCity, v_ArrCity, pg_temp.Country(v_DepCity),
                                                pg_temp.Country(v_ArrCity)),
                      v_hasEB;
end
$$;
