-- The group price lists (one hotel, holiday package, market and operator): pg_temp.MerlinNewQry
-- lists the groups, pg_temp.GroupPricing prices one (for MerlinX or, with INVIA's rules, for
-- INVIA's pg_temp.INVIAQry), pg_temp.MerlinQry writes MerlinX's document; each pricing step is a
-- function of its own. The working tables (X1, GroupFlights,
-- GroupXXX, GroupEBTbl, ZZZ) are created once per session and live with it, so that the
-- statements that read them keep their plans; their rows go at the end of each transaction, and
-- a call finds them empty. Needs the Common and PriceListCommon session functions.

-- The groups a run exports: new groups (active prices from today on of packages p_Packs that
-- need a flight or transport and are sold through no agency, of a hotel and holiday package
-- that style p_StyleNo never booked by group) with their last check-in, and the groups booked by
-- group under style p_StyleNo whose export was requested again (ExpDate NULL, not withdrawn),
-- with the current time. A NULL p_StyleNo matches no booking: every priced group, no request.
create or replace function pg_temp.MerlinNewQry(p_StyleNo smallint, p_Packs integer[])
returns table (Hotel varchar(10), HolPack varchar(10), Market varchar(10),
               Operator varchar(10), MaxCheckIn timestamp)
language sql stable as $$
  select g.Hotel, g.HolPack, g.Market, g.Operator, g.MaxCheckIn
  from (
    select pa.Hotel, P.HolPack, P.Market, P.Operator, max(pp.CheckIn) as MaxCheckIn
    from CatalogPack P
    join CatPriceA pa on pa.CatPackID = P.RecID
    join CatPriceP pp on pp.CatPackID = pa.CatPackID and pp.PriceAID = pa.RecNo
    cross join (select dbo.DateOnly(pg_temp.HbNow()) as Today) t
    where P.RecID = any (p_Packs)
      and P.SaleBegDate <= t.Today and t.Today <= P.SaleEndDate
      and P.Ready = 'Y'
      and (pa.Status = 1 or pa.Status is null)
      and pp.CheckIn >= t.Today
      and not exists (select 1 from CatXMLExp x
                      where x.Hotel = pa.Hotel and x.HolPack = P.HolPack and x.CatPackID = 0
                        and x.StyleNo = p_StyleNo)
      and not exists (select 1 from CatPackAgency a where a.CatPackID = P.RecID)
      and exists (select 1 from HolPackPlan hp
                  where hp.HolPack = P.HolPack and hp.Service in ('FLIGHT', 'TRANSPORT'))
    group by pa.Hotel, P.HolPack, P.Market, P.Operator, t.Today
    having max(pp.CheckIn) >= t.Today
    union
    select x.Hotel, x.HolPack, x.Market, x.Operator, pg_temp.HbNow()
    from CatXMLExp x
    where x.ExpDate is null and x.FileName is not null and x.FileName <> 'deleted'
      and x.CatPackID = 0 and x.StyleNo = p_StyleNo
  ) g
  order by g.Hotel collate "C", g.HolPack collate "C", g.Market collate "C",
           g.Operator collate "C"
$$;

-- One child group of an occupancy label: "+1 Chd(2.00-12.00)" for p_Count children of the group
-- with caption p_Cap and ages p_Age1 to p_Age2, each with two places (a missing lower age as
-- 0.00); empty text when the group counts no child or its upper age is not above 0.
create or replace function pg_temp.GroupChdLabel(p_Count integer, p_Cap text, p_Age1 numeric,
                                                 p_Age2 numeric)
returns text
language sql immutable as $$
  select case when p_Count > 0 and p_Age2 > 0 then
           '+' || p_Count || ' ' || p_Cap || '('
           || cast(coalesce(p_Age1, 0) as numeric(5,2)) || '-'
           || cast(p_Age2 as numeric(5,2)) || ')'
         else '' end
$$;

-- Makes the working tables ready for a call (see the head of this script).
create or replace function pg_temp.MerlinTables() returns void
language plpgsql volatile as $$
begin
  if to_regclass('pg_temp.ZZZ') is not null then
    -- Rows of an earlier call in this transaction (a caller's own transaction around calls).
    delete from pg_temp.X1;
    delete from pg_temp.GroupFlights;
    delete from pg_temp.GroupXXX;
    delete from pg_temp.GroupEBTbl;
    delete from pg_temp.ZZZ;
    return;
  end if;
  create temp table pg_temp.X1 (
    PriceListNo integer, ARecNo integer, Hotel varchar(10), Room varchar(10),
    Accom varchar(10), Board varchar(10), Adl integer, ExtBed integer, Chd integer,
    PRecNo integer, CheckIn timestamp(0), Night integer, SalePrice numeric(18,2),
    SaleAdl numeric(18,2), SaleExtBed1 numeric(18,2), SaleExtBed2 numeric(18,2),
    ChdG1Age1 numeric(5,2), ChdG1Age2 numeric(5,2), SaleChdG1 numeric(18,2),
    ChdG2Age1 numeric(5,2), ChdG2Age2 numeric(5,2), SaleChdG2 numeric(18,2),
    ChdG3Age1 numeric(5,2), ChdG3Age2 numeric(5,2), SaleChdG3 numeric(18,2),
    ChdG4Age1 numeric(5,2), ChdG4Age2 numeric(5,2), SaleChdG4 numeric(18,2),
    PriceAID integer, Cur varchar(10),
    SaleBegDate timestamp(0), SaleEndDate timestamp(0),
    ResBegDate timestamp(0), ResEndDate timestamp(0),
    HolPack varchar(10), Operator varchar(10), Market varchar(10), SaleSPONo integer,
    EBValid varchar(1), PasEBValid varchar(1), HotelChdRecNo integer,
    DepCity integer, ArrCity integer, FlightClass varchar(10), PackType varchar(10),
    Direction varchar(10), Category varchar(10), PLSpoExists smallint,
    EBSaleAdl numeric(18,2), EBSaleExtBed1 numeric(18,2), EBSaleExtBed2 numeric(18,2),
    EBSaleChdG1 numeric(18,2), EBSaleChdG2 numeric(18,2), EBSaleChdG3 numeric(18,2),
    EBSaleChdG4 numeric(18,2), PLDepFlight varchar(10),
    HotSaleAdl numeric(18,2), HotSaleExtBed1 numeric(18,2), HotSaleExtBed2 numeric(18,2),
    HotelName varchar(100), HotCat varchar(10), HotLocation integer, ChdCalcSale smallint,
    RoomName varchar(100), AccomName varchar(100), BoardName varchar(100),
    CatName varchar(100)
  );
  create temp table pg_temp.GroupFlights (
    Flight varchar(10), DepAir varchar(10), ArrAir varchar(10), DepCity text, ArrCity text,
    Date timestamp(0), DepTime text, ArrTime text, AirLine varchar(10), AirLineName text,
    LatinAirLineName text, AirLineCarCode varchar(3), Airport varchar(10), AirPortName text,
    LatinAirPortName text, AirportCity integer, AirportCityCode varchar(10),
    AirportCityName text, AirportCityLatinName text, Direction text
  );
  create temp table pg_temp.GroupXXX (
    UKey text, PriceListNo integer, Package varchar(10), PriceAID integer, ARecNo integer,
    Hotel varchar(10), Room varchar(10), Accom varchar(10), Board varchar(10), Adl integer,
    PRecNo integer, CheckIn timestamp(0), Night integer, AdlPrice numeric(18,2),
    EBed1 numeric(18,2), EBed2 numeric(18,2), SaleAdl numeric(18,2),
    SaleExtBed1 numeric(18,2), SaleExtBed2 numeric(18,2),
    C1A1 numeric(5,2), C1A2 numeric(5,2), C2A1 numeric(5,2), C2A2 numeric(5,2),
    C3A1 numeric(5,2), C3A2 numeric(5,2), C4A1 numeric(5,2), C4A2 numeric(5,2),
    SaleSPONo integer, HAPID integer, C1 integer, C2 integer, C3 integer, C4 integer,
    Cur varchar(10), Operator varchar(10), Market varchar(10), PasEBValid varchar(1),
    FlightClass varchar(10), HotelChdRecNo integer, HAdult integer, HotCat varchar(10),
    ChdCalcSale smallint, HotelCountry integer, HotelCity integer, CatName varchar(100),
    Accomodation text, CalcSalePrice numeric(18,2),
    SaleChdG1 numeric(18,2), SaleChdG2 numeric(18,2), SaleChdG3 numeric(18,2),
    SaleChdG4 numeric(18,2), HotChdPrice numeric(18,2), PLSpoExists smallint,
    PasEBPer numeric(5,2), PasEBPer2 numeric(5,2), PEB_RecID integer,
    PEB_ResEndDate timestamp(0), PEB_CinAccom integer, DepFlight varchar(10),
    EBAmount integer,
    SpoPer numeric(18,2), SpoAdlVal numeric(18,2), SpoExtB1Val numeric(18,2),
    SpoExtB2Val numeric(18,2), SpoChdGrp1Val numeric(18,2), SpoChdGrp2Val numeric(18,2),
    SpoChdGrp3Val numeric(18,2), SpoChdGrp4Val numeric(18,2), SpoFlightTot numeric(18,2),
    SpoHotelTot numeric(18,2),
    PasEBValidFlight smallint, PasEBValidHotel smallint, EBFlightValid smallint,
    EBHotelValid smallint,
    HKB_Exists smallint, HKB_PriceType smallint, HKB_CalcType smallint,
    HKB_AdlPrice numeric(18,2), HKB_SupPer numeric(18,2), HKB_EBOpt smallint,
    HKB_Cur varchar(10), HKB_Amount numeric(18,2),
    SalePrice numeric(18,2), OldSalePrice numeric(18,2), PLDepFlight varchar(10),
    HotSaleAdl numeric(18,2), HotSaleExtBed1 numeric(18,2), HotSaleExtBed2 numeric(18,2),
    TermType text
  );
  create temp table pg_temp.GroupEBTbl (
    OwnerOperator varchar(10), OwnerMarket varchar(10), Operator varchar(10),
    Market varchar(10), Hotel varchar(10), Room varchar(10), Board varchar(10),
    HolPack varchar(10), HolPackGrp varchar(10), CrtDate timestamp(0),
    SaleBegDate timestamp(0), SaleEndDate timestamp(0), ResBegDate timestamp(0),
    ResEndDate timestamp(0), MinDay integer, MaxDay integer, DoW varchar(7),
    PasEBPer numeric(5,2), EB_RecID integer, PEB_RecID integer, PEB_CinAccom integer
  );
  create temp table pg_temp.ZZZ (
    PriceListNo integer, CheckIn timestamp(0), Night integer, Hotel varchar(10),
    Room varchar(10), Accom varchar(10), HotelCity integer, HotCat varchar(10),
    PLDepFlight varchar(10),
    SpoPer numeric(18,2), SpoAdlVal numeric(18,2), SpoExtB1Val numeric(18,2),
    SpoExtB2Val numeric(18,2), SpoChdGrp1Val numeric(18,2), SpoChdGrp2Val numeric(18,2),
    SpoChdGrp3Val numeric(18,2), SpoChdGrp4Val numeric(18,2), SpoFlightTot numeric(18,2),
    PasEBValidFlight smallint, EBFlightValid smallint, EBHotelValid smallint,
    Board varchar(10)
  );
  perform pg_temp.MakeWorkTables(array['X1', 'GroupFlights', 'GroupXXX', 'GroupEBTbl', 'ZZZ']);
end
$$;

-- Fills X1 with the price lines of hotel p_Hotel in packages p_Packs (the caller's filter of the
-- holiday package's catalogue packages): active, from p_Today on, of ready packages on sale that
-- day with a package type other than 'T', of rooms, accommodations and boards that price lists
-- show; of lines of one room, accommodation, board, check-in and stay only those of the newest
-- package. Returns their number.
create or replace function pg_temp.MerlinPriceRows(p_Hotel text, p_Packs integer[],
                                                   p_Today timestamp)
returns integer
language plpgsql volatile as $$
declare
  v_Rows integer;
begin
  insert into pg_temp.X1
  select r.PriceListNo, r.ARecNo, r.Hotel, r.Room, r.Accom, r.Board, r.Adl, r.ExtBed, r.Chd,
         r.PRecNo, r.CheckIn, r.Night, r.SalePrice, r.SaleAdl, r.SaleExtBed1, r.SaleExtBed2,
         r.ChdG1Age1, r.ChdG1Age2, r.SaleChdG1, r.ChdG2Age1, r.ChdG2Age2, r.SaleChdG2,
         r.ChdG3Age1, r.ChdG3Age2, r.SaleChdG3, r.ChdG4Age1, r.ChdG4Age2, r.SaleChdG4,
         r.PriceAID, r.Cur, r.SaleBegDate, r.SaleEndDate, r.ResBegDate, r.ResEndDate,
         r.HolPack, r.Operator, r.Market, r.SaleSPONo, r.EBValid, r.PasEBValid,
         r.HotelChdRecNo, r.DepCity, r.ArrCity, r.FlightClass, r.PackType, r.Direction,
         r.Category, r.PLSpoExists, r.EBSaleAdl, r.EBSaleExtBed1, r.EBSaleExtBed2,
         r.EBSaleChdG1, r.EBSaleChdG2, r.EBSaleChdG3, r.EBSaleChdG4, r.PLDepFlight,
         r.HotSaleAdl, r.HotSaleExtBed1, r.HotSaleExtBed2, r.HotelName, r.HotCat,
         r.HotLocation, r.ChdCalcSale, r.RoomName, r.AccomName, r.BoardName, r.CatName
  from (
    select CP.RecID as PriceListNo, PA.RecNo as ARecNo, PA.Hotel, PA.Room, PA.Accom, PA.Board,
           PA.Adl, PA.ExtBed, PA.Chd, PP.RecNo as PRecNo, PP.CheckIn, PP.Night, PP.SalePrice,
           PP.SaleAdl, PP.SaleExtBed1, PP.SaleExtBed2, PP.ChdG1Age1, PP.ChdG1Age2,
           PP.SaleChdG1, PP.ChdG2Age1, PP.ChdG2Age2, PP.SaleChdG2, PP.ChdG3Age1, PP.ChdG3Age2,
           PP.SaleChdG3, PP.ChdG4Age1, PP.ChdG4Age2, PP.SaleChdG4, PP.PriceAID,
           PA.SaleCur as Cur, CP.SaleBegDate, CP.SaleEndDate, CP.BegDate as ResBegDate,
           CP.EndDate as ResEndDate, CP.HolPack, CP.Operator, CP.Market, CP.SaleSPONo,
           CP.EBValid, CP.PasEBValid, PP.HotelChdRecNo, CP.DepCity, CP.ArrCity,
           CP.FlightClass, CP.PackType, CP.Direction, CP.Category,
           coalesce(CP.PLSpoExists, 0) as PLSpoExists, PP.EBSaleAdl, PP.EBSaleExtBed1,
           PP.EBSaleExtBed2, PP.EBSaleChdG1, PP.EBSaleChdG2, PP.EBSaleChdG3, PP.EBSaleChdG4,
           PP.DepFlight as PLDepFlight, PP.HotSaleAdl, PP.HotSaleExtBed1, PP.HotSaleExtBed2,
           H.Name as HotelName, H.Category as HotCat, H.Location as HotLocation,
           H.ChdCalcSale, R.Name as RoomName, A.Name as AccomName, B.Name as BoardName,
           HC.Name as CatName,
           max(CP.RecID) over (partition by PA.Hotel, CP.HolPack, PA.Room, PA.Accom, PA.Board,
                                            PP.CheckIn, PP.Night) as Newest
    from CatalogPack CP
    join CatPriceA PA on PA.CatPackID = CP.RecID
    join CatPriceP PP on PP.CatPackID = PA.CatPackID and PP.PriceAID = PA.RecNo
    join lateral (select h.* from Hotel h where h.Code = PA.Hotel order by h.RecID limit 1) H
      on true
    join HotelRoom HR on HR.Hotel = PA.Hotel and HR.Code = PA.Room
    join HotelAccom HA on HA.Hotel = PA.Hotel and HA.Room = PA.Room and HA.Code = PA.Accom
    join HotelBoard HB on HB.Hotel = PA.Hotel and HB.Code = PA.Board
    left join lateral (select c.Name from HotelCat c where c.Code = H.Category limit 1) HC
      on true
    left join lateral (select x.Name from Room x where x.Code = PA.Room limit 1) R on true
    left join lateral (select x.Name from RoomAccom x where x.Code = PA.Accom limit 1) A
      on true
    left join lateral (select x.Name from Board x where x.Code = PA.Board limit 1) B on true
    where CP.RecID = any (p_Packs)
      and PA.Hotel = p_Hotel
      and PP.CheckIn >= p_Today
      and CP.SaleBegDate <= p_Today and p_Today <= CP.SaleEndDate
      and CP.Ready = 'Y'
      and coalesce(CP.PackType, '') <> '' and CP.PackType <> 'T'
      and PA.Status = 1
      and coalesce(HR.VisiblePL, 'Y') = 'Y' and coalesce(HA.VisiblePL, 'Y') = 'Y'
      and coalesce(HB.VisiblePL, 'Y') = 'Y'
  ) r
  where r.PriceListNo = r.Newest;
  get diagnostics v_Rows = row_count;
  if v_Rows > 0 then
    analyze pg_temp.X1;
  end if;
  return v_Rows;
end
$$;

-- Fills GroupFlights with the flights of the lines of X1 from p_Today on: the flight services of
-- the holiday package's plan steps on the check-in day (step type 1) or the day of return, on
-- their fly days, with airline, departure airport and city names (local in market p_Market,
-- else the name) and the direction seen from the package's departure city.
create or replace function pg_temp.MerlinFlights(p_Market text, p_Today timestamp)
returns void
language plpgsql volatile as $$
begin
  insert into pg_temp.GroupFlights
  select distinct f.Code, f.DepAir, f.ArrAir, dbo.ufn_GetLocationName(f.DepCity),
         dbo.ufn_GetLocationName(f.ArrCity), d.Date, to_char(fd.DepTime, 'HH24:MI:SS'),
         to_char(fd.ArrTime, 'HH24:MI:SS'), al.Code,
         coalesce(dbo.FindLocalName(al.NameID, p_Market), al.Name), al.Name, al.CarCode,
         ap.Code, coalesce(dbo.FindLocalName(ap.NameID, p_Market), ap.Name), ap.Name,
         ap.Location, l.Code, coalesce(dbo.FindLocalName(l.NameID, p_Market), l.Name), l.Name,
         case when d.DepCity = f.DepCity then 'Departure' else 'Arrival' end
  from (select distinct hs.ServiceItem as Flight, x.DepCity,
               case when hp.StepType = 1 then x.CheckIn
                    else x.CheckIn + x.Night * interval '1 day' end as Date
        from pg_temp.X1 x
        join HolPackSer hs on hs.HolPack = x.HolPack and hs.Service = 'FLIGHT'
                          and hs.IncPack = 'Y'
        join HolPackPlan hp on hp.HolPack = hs.HolPack and hp.StepNo = hs.StepNo
        where x.CheckIn >= p_Today) d
  join Flight f on f.Code = d.Flight
  join FlightDay fd on fd.FlightNo = f.Code and fd.FlyDate = d.Date
  join AirLine al on al.Code = f.AirLine
  join Airport ap on ap.Code = f.DepAir
  join Location l on l.RecID = ap.Location;
end
$$;

-- Fills GroupXXX: each line of X1 with each occupancy of its room and accommodation, its
-- kick-back rule, child rule and children's extras (dbo.HotChdCalc), label and prices, and the
-- early-booking base (whole units) when the package allows early booking. Sale date p_Now.
-- p_TermMarket, when not NULL, names the market in whose language TermType holds the name of
-- the package's category (HolPackCat); p_AdultAlways writes the adults into the label also when
-- the occupancy has none.
create or replace function pg_temp.MerlinOccupancies(p_Now timestamp, p_TermMarket text,
                                                     p_AdultAlways boolean) returns void
language plpgsql volatile as $$
declare
  v_Today timestamp := dbo.DateOnly(p_Now);
begin
  insert into pg_temp.GroupXXX (
    UKey, PriceListNo, Package, PriceAID, ARecNo, Hotel, Room, Accom, Board, Adl, PRecNo,
    CheckIn, Night, AdlPrice, EBed1, EBed2, SaleAdl, SaleExtBed1, SaleExtBed2,
    C1A1, C1A2, C2A1, C2A2, C3A1, C3A2, C4A1, C4A2, SaleSPONo, HAPID, C1, C2, C3, C4, Cur,
    Operator, Market, PasEBValid, FlightClass, HotelChdRecNo, HAdult, HotCat, ChdCalcSale,
    HotelCountry, HotelCity, CatName, Accomodation, CalcSalePrice,
    SaleChdG1, SaleChdG2, SaleChdG3, SaleChdG4, HotChdPrice, PLSpoExists,
    PasEBPer, PasEBPer2, PEB_RecID, PEB_ResEndDate, PEB_CinAccom, DepFlight, EBAmount,
    SpoPer, SpoAdlVal, SpoExtB1Val, SpoExtB2Val, SpoChdGrp1Val, SpoChdGrp2Val,
    SpoChdGrp3Val, SpoChdGrp4Val, SpoFlightTot, SpoHotelTot,
    PasEBValidFlight, PasEBValidHotel, EBFlightValid, EBHotelValid,
    HKB_Exists, HKB_PriceType, HKB_CalcType, HKB_AdlPrice, HKB_SupPer, HKB_EBOpt, HKB_Cur,
    HKB_Amount, SalePrice, OldSalePrice, PLDepFlight, HotSaleAdl, HotSaleExtBed1,
    HotSaleExtBed2, TermType)
  with Lines as materialized (
    -- The kick-back rule of each line, the hotel's country and the category's name, once per
    -- line.
    select x.*, c.HotelCountry, kb.RecID as KBID, kb.PriceType, kb.CalcType, kb.AdlPrice,
           kb.SupPer, kb.EBOpt, kb.Cur as KBCur, tt.TermType
    from pg_temp.X1 x
    join (select distinct l.HotLocation, dbo.GetCountry(l.HotLocation) as HotelCountry
          from pg_temp.X1 l) c on c.HotLocation is not distinct from x.HotLocation
    left join (select d.Category,
                      dbo.FindLocalName((select hc.NameID from HolPackCat hc
                                         where hc.Code = d.Category
                                         order by hc.NameID nulls last limit 1),
                                        p_TermMarket) as TermType
               from (select distinct l.Category from pg_temp.X1 l) d
               where p_TermMarket is not null) tt on tt.Category = x.Category
    left join lateral (
      select f.RecID, f.PriceType, f.CalcType, f.AdlPrice, f.SupPer, f.EBOpt, f.Cur
      from HotelFeed f
      join HotelSeason hs on hs.RecID = f.SeasonID and hs.Hotel = f.Hotel
                         and hs.Market = x.Market
      where f.Hotel = x.Hotel and f.Status = 1 and f.ForSale = 1
        and f.SaleBegDate <= v_Today and v_Today <= f.SaleEndDate
        and f.BegDate <= x.CheckIn and x.CheckIn <= f.EndDate
        and x.Night between coalesce(f.MinDay, 0) and coalesce(f.MaxDay, 999)
        and pg_temp.DayAllowed(f.AccomDays, x.CheckIn)
        and (coalesce(f.Room, '') = '' or f.Room = x.Room)
        and (coalesce(f.Board, '') = '' or f.Board = x.Board)
        and exists (select 1 from HotelNetPrice n
                    where n.SeasonID = f.SeasonID and n.Hotel = x.Hotel and n.Room = x.Room
                      and n.Accom = x.Accom and n.Board = x.Board
                      and n.BegDate <= x.CheckIn and x.CheckIn <= n.EndDate)
      order by f.Room collate "C" desc nulls last, f.Board collate "C" desc nulls last,
               f.CrtDate desc nulls last, f.RecID
      limit 1) kb on true
  ),
  Occupied as (
    select x.*, hap.RecID as HAPID, hap.Adult as HAdult,
           coalesce(hap.ChdAgeG1, 0) as K1, coalesce(hap.ChdAgeG2, 0) as K2,
           coalesce(hap.ChdAgeG3, 0) as K3, coalesce(hap.ChdAgeG4, 0) as K4,
           coalesce(pr.PLAdlCap, 'Adl') as AdlCap, coalesce(pr.PLChdCap, 'Chd') as ChdCap
    from Lines x
    join HotelAccomPax hap on hap.Hotel = x.Hotel and hap.Room = x.Room and hap.Accom = x.Accom
    left join ParamPrice pr on pr.Market = x.Market
  ),
  Ruled as (
    -- The child rule of each occupancy and the children's extras.
    select o.*, coalesce(e.ChdG1Price, 0) as X1, coalesce(e.ChdG2Price, 0) as X2,
           coalesce(e.ChdG3Price, 0) as X3, coalesce(e.ChdG4Price, 0) as X4
    from Occupied o
    left join lateral pg_temp.ChildRule(o.PriceListNo, o.HotelChdRecNo, o.HAdult, o.K1, o.K2,
                                        o.K3, o.K4) cr on true
    left join lateral dbo.HotChdCalc(
      coalesce(cr.ChdG1PriceN1, 0), coalesce(cr.ChdG1PriceN2, 0), coalesce(cr.ChdG1PriceN3, 0),
      coalesce(cr.ChdG1PriceN4, 0), coalesce(cr.ChdG2PriceN1, 0), coalesce(cr.ChdG2PriceN2, 0),
      coalesce(cr.ChdG2PriceN3, 0), coalesce(cr.ChdG2PriceN4, 0), coalesce(cr.ChdG3PriceN1, 0),
      coalesce(cr.ChdG3PriceN2, 0), coalesce(cr.ChdG3PriceN3, 0), coalesce(cr.ChdG3PriceN4, 0),
      coalesce(cr.ChdG4PriceN1, 0), coalesce(cr.ChdG4PriceN2, 0), coalesce(cr.ChdG4PriceN3, 0),
      coalesce(cr.ChdG4PriceN4, 0), o.K1, o.K2, o.K3, o.K4, o.ChdCalcSale,
      coalesce(cr.ChdG1Out, 'N'), o.ChdG1Age1, o.ChdG1Age2, o.ChdG2Age1, o.ChdG2Age2,
      o.ChdG3Age1, o.ChdG3Age2, o.ChdG4Age1, coalesce(o.ChdG4Age2, 0), o.PriceListNo,
      0, 0, 0, 0) e on true
  ),
  Priced as (
    select u.*,
           case when u.HAdult - u.Adl >= 1 then u.SaleExtBed1 else 0 end as EB1,
           case when u.HAdult - u.Adl >= 2 then u.SaleExtBed2 else 0 end as EB2,
           case when u.K1 > 0 then round((u.SaleChdG1 + u.X1 / u.K1) * u.K1, 2) else 0 end
             as Chd1,
           case when u.K2 > 0 then round((u.SaleChdG2 + u.X2 / u.K2) * u.K2, 2) else 0 end
             as Chd2,
           case when u.K3 > 0 then round((u.SaleChdG3 + u.X3 / u.K3) * u.K3, 2) else 0 end
             as Chd3,
           case when u.K4 > 0 then round((u.SaleChdG4 + u.X4 / u.K4) * u.K4, 2) else 0 end
             as Chd4,
           case when u.K1 > 0 then u.X1 else 0 end + case when u.K2 > 0 then u.X2 else 0 end
           + case when u.K3 > 0 then u.X3 else 0 end + case when u.K4 > 0 then u.X4 else 0 end
             as HotChd
    from Ruled u
  )
  select q.PriceListNo || '-' || q.ARecNo || '-' || q.PRecNo || '-' || q.HAPID,
         q.PriceListNo, q.HolPack, q.PriceAID, q.ARecNo, q.Hotel, q.Room, q.Accom, q.Board,
         q.Adl, q.PRecNo, q.CheckIn, q.Night, q.SalePrice, q.EB1, q.EB2, q.SaleAdl,
         q.SaleExtBed1, q.SaleExtBed2, q.ChdG1Age1, q.ChdG1Age2, q.ChdG2Age1, q.ChdG2Age2,
         q.ChdG3Age1, q.ChdG3Age2, coalesce(q.ChdG4Age1, 0), coalesce(q.ChdG4Age2, 0),
         q.SaleSPONo, q.HAPID, q.K1, q.K2, q.K3, q.K4, q.Cur, q.Operator, q.Market,
         q.PasEBValid, q.FlightClass, q.HotelChdRecNo, q.HAdult, q.HotCat, q.ChdCalcSale,
         q.HotelCountry, q.HotLocation, q.CatName,
         case when q.HAdult > 0 or p_AdultAlways then q.HAdult::text || ' ' || q.AdlCap
              else '' end
         || pg_temp.GroupChdLabel(q.K1, q.ChdCap, q.ChdG1Age1, q.ChdG1Age2)
         || pg_temp.GroupChdLabel(q.K2, q.ChdCap, q.ChdG2Age1, q.ChdG2Age2)
         || pg_temp.GroupChdLabel(q.K3, q.ChdCap, q.ChdG3Age1, q.ChdG3Age2)
         || pg_temp.GroupChdLabel(q.K4, q.ChdCap, q.ChdG4Age1, q.ChdG4Age2),
         c.Calc, q.Chd1, q.Chd2, q.Chd3, q.Chd4, q.HotChd, q.PLSpoExists,
         0, 0, 0, null, 0, coalesce(q.PLDepFlight, '          '),
         case when q.PasEBValid = 'Y' then
           trunc(dbo.ufn_GetEBAmountPL(q.PriceListNo, q.ARecNo, q.PRecNo, q.HAPID, q.Adl,
                                       q.ChdG1Age1, q.ChdG1Age2, q.ChdG2Age1, q.ChdG2Age2,
                                       q.ChdG3Age1, q.ChdG3Age2, q.ChdG4Age1, q.ChdG4Age2,
                                       q.HotelChdRecNo, q.ChdCalcSale, q.HAdult,
                                       q.K1, q.K2, q.K3, q.K4, 0, '', q.HotChd))
         else 0 end,
         0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         1, 1, 1, 1,
         case when q.KBID is null then 0 else 1 end, q.PriceType, q.CalcType, q.AdlPrice,
         q.SupPer, q.EBOpt, q.KBCur, 0,
         c.Calc, c.Calc, q.PLDepFlight, q.HotSaleAdl, q.HotSaleExtBed1, q.HotSaleExtBed2,
         q.TermType
  from Priced q
  cross join lateral (
    select q.SalePrice + q.EB1 + q.EB2
           + case when q.K1 > 0 then q.SaleChdG1 * q.K1 + q.X1 else 0 end
           + case when q.K2 > 0 then q.SaleChdG2 * q.K2 + q.X2 else 0 end
           + case when q.K3 > 0 then q.SaleChdG3 * q.K3 + q.X3 else 0 end
           + case when q.K4 > 0 then q.SaleChdG4 * q.K4 + q.X4 else 0 end as Calc) c;
  analyze pg_temp.GroupXXX;
end
$$;

-- Fills GroupEBTbl with the early-booking rule periods of the group (hotel p_Hotel, holiday
-- package p_HolPack, market p_Market, operator p_Operator as owner and as seller) on sale on
-- p_Today and not ended, and gives each row of GroupXXX its first period and, for a period that
-- covers only the nights up to its end, the second one (p_LatestEB 1 prefers the latest rule and
-- period). A period counts when its percentage is not 0 and the package allows early booking.
-- p_ByBoard false leaves the periods' boards out of both the match and the order.
create or replace function pg_temp.MerlinEarlyBooking(
  p_Hotel text, p_HolPack text, p_Market text, p_Operator text, p_LatestEB integer,
  p_Today timestamp, p_ByBoard boolean)
returns void
language plpgsql volatile as $$
begin
  insert into pg_temp.GroupEBTbl
  select p_Operator, p_Market, p_Operator, p_Market, p_Hotel, r.Room, r.Board, r.HolPack,
         r.HolPackGrp, r.CrtDate, r.SaleBegDate, r.SaleEndDate, r.ResBegDate, r.ResEndDate,
         r.MinDay, r.MaxDay, r.DoW, r.PasEBPer, r.RuleID, r.LineID, r.CinAccom
  from pg_temp.EBRuleLines(p_Hotel, p_HolPack, p_Market, p_Operator, p_Today) r;
  if not found then
    return;
  end if;

  -- The first period of each row.
  update pg_temp.GroupXXX x
  set PasEBPer = p.PasEBPer, PEB_RecID = p.PEB_RecID, PEB_CinAccom = p.PEB_CinAccom,
      PEB_ResEndDate = case when p.PEB_CinAccom = 0 then p.LastNight
                            else least(p.ResEndDate, p.LastNight) end
  from (
    select y.UKey, e.PasEBPer, e.PEB_RecID, e.PEB_CinAccom, e.ResEndDate,
           y.CheckIn + (y.Night - 1) * interval '1 day' as LastNight
    from pg_temp.GroupXXX y
    cross join lateral (
      select e.*
      from pg_temp.GroupEBTbl e
      where (coalesce(e.Room, '') = '' or e.Room = y.Room)
        and (not p_ByBoard or coalesce(e.Board, '') = '' or e.Board = y.Board)
        and e.ResBegDate <= y.CheckIn and y.CheckIn <= e.ResEndDate
        and y.Night between coalesce(e.MinDay, 0) and coalesce(e.MaxDay, 999)
        and pg_temp.DayAllowed(e.DoW, y.CheckIn)
      order by e.EB_RecID * p_LatestEB desc, e.Hotel collate "C" desc nulls last,
               e.Room collate "C" desc nulls last,
               case when p_ByBoard then e.Board end collate "C" desc nulls last,
               e.HolPack collate "C" desc nulls last, e.HolPackGrp collate "C" asc nulls first,
               e.CrtDate desc nulls last, e.PEB_RecID * p_LatestEB desc,
               e.SaleBegDate desc nulls last, e.ResBegDate desc nulls last, e.PEB_RecID
      limit 1) e
    where e.PasEBPer <> 0 and y.PasEBValid = 'Y'
  ) p
  where x.UKey = p.UKey;

  -- The second period, from the day after the first one's end.
  update pg_temp.GroupXXX x
  set PasEBPer2 = p.PasEBPer
  from (
    select y.UKey, e.PasEBPer
    from pg_temp.GroupXXX y
    cross join lateral (
      select e.*
      from pg_temp.GroupEBTbl e
      where e.PEB_RecID <> y.PEB_RecID and e.PEB_CinAccom = 1
        and (coalesce(e.Room, '') = '' or e.Room = y.Room)
        and (not p_ByBoard or coalesce(e.Board, '') = '' or e.Board = y.Board)
        and e.ResBegDate <= y.PEB_ResEndDate + interval '1 day'
        and y.PEB_ResEndDate + interval '1 day' <= e.ResEndDate
        and y.Night between coalesce(e.MinDay, 0) and coalesce(e.MaxDay, 999)
        and pg_temp.DayAllowed(e.DoW, y.CheckIn)
      order by e.EB_RecID * p_LatestEB desc, e.Hotel collate "C" desc nulls last,
               e.Room collate "C" desc nulls last,
               case when p_ByBoard then e.Board end collate "C" desc nulls last,
               e.HolPack collate "C" desc nulls last, e.HolPackGrp collate "C" asc nulls first,
               e.CrtDate desc nulls last, e.PEB_RecID * p_LatestEB desc,
               e.SaleBegDate desc nulls last, e.ResBegDate desc nulls last, e.PEB_RecID
      limit 1) e
    where y.PasEBPer <> 0 and y.PEB_CinAccom = 1
      and y.PEB_ResEndDate < y.CheckIn + (y.Night - 1) * interval '1 day'
      and e.PasEBPer <> 0 and y.PasEBValid = 'Y'
  ) p
  where x.UKey = p.UKey;
end
$$;

-- Whether a value of a special offer of the price lists in GroupXXX names a room (HasRoom), an
-- accommodation (HasAccom): the offer keys hold the room and the accommodation only then.
-- (plpgsql: GroupXXX does not exist yet when this script is installed.)
create or replace function pg_temp.GroupOfferKeys(out HasRoom boolean, out HasAccom boolean)
language plpgsql stable as $$
begin
  select exists (select 1 from CatPriceSPO s join CatPriceSPOVal v on v.SpoID = s.RecID
                 where s.PriceListNo in (select x.PriceListNo from pg_temp.GroupXXX x)
                   and coalesce(v.Room, '') <> ''),
         exists (select 1 from CatPriceSPO s join CatPriceSPOVal v on v.SpoID = s.RecID
                 where s.PriceListNo in (select x.PriceListNo from pg_temp.GroupXXX x)
                   and coalesce(v.Accom, '') <> '')
    into HasRoom, HasAccom;
end
$$;

-- PayPasEB of the first step of package p_CatPackID's plan with service p_Service (1 = early
-- booking is paid on it); 0 when there is none.
create or replace function pg_temp.PlanPaysEB(p_CatPackID integer, p_Service text)
returns smallint
language sql stable as $$
  select coalesce((select coalesce(pl.PayPasEB, 0) from CatPackPlan pl
                   where pl.CatPackID = p_CatPackID and pl.Service = p_Service
                   order by pl.StepNo nulls last limit 1), 0)::smallint
$$;

-- Applies the special offers of the packages to the rows of GroupXXX that have them: the package
-- offers once per key into ZZZ (a key names room and accommodation only when some offer value
-- does; INVIA's by pg_temp.INVIAOfferKeys when p_Invia, else MerlinOfferKeys), then
-- GroupApplyOffers (for INVIA by board, child amounts per child). Holiday package p_HolPack of
-- hotel p_Hotel, sale date p_Now.
create or replace function pg_temp.GroupOffers(p_Hotel text, p_HolPack text, p_Now timestamp,
                                               p_Invia boolean)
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
  if p_Invia then
    perform pg_temp.INVIAOfferKeys(p_HolPack, p_Now, v_HasRoom, v_HasAccom);
  else
    perform pg_temp.MerlinOfferKeys(p_Now, v_HasRoom, v_HasAccom);
  end if;
  perform pg_temp.GroupApplyOffers(p_Hotel, p_Now, v_HasRoom, v_HasAccom, p_Invia, p_Invia);
end
$$;

-- Fills ZZZ with MerlinX's package offer of each key of the rows of GroupXXX with special offers
-- (dbo.PLSpoValsForFlight; the room and accommodation in the key when p_HasRoom, p_HasAccom).
-- Sale date p_Now.
create or replace function pg_temp.MerlinOfferKeys(p_Now timestamp, p_HasRoom boolean,
                                                   p_HasAccom boolean)
returns void
language plpgsql volatile as $$
begin
  insert into pg_temp.ZZZ
  select k.PriceListNo, k.CheckIn, k.Night, k.Hotel, k.Room, k.Accom, k.HotelCity, k.HotCat,
         k.PLDepFlight, coalesce(v.SpoPer, 0), coalesce(v.AdlVal, 0), coalesce(v.ExtB1Val, 0),
         coalesce(v.ExtB2Val, 0), coalesce(v.ChdGrp1Val, 0), coalesce(v.ChdGrp2Val, 0),
         coalesce(v.ChdGrp3Val, 0), coalesce(v.ChdGrp4Val, 0), coalesce(v.FlightTot, 0),
         coalesce(v.PEBValidForFlight, 1), pg_temp.PlanPaysEB(k.PriceListNo, 'FLIGHT'),
         pg_temp.PlanPaysEB(k.PriceListNo, 'HOTEL')
  from (select distinct x.PriceListNo, x.CheckIn, x.Night, x.Hotel,
               case when p_HasRoom then x.Room else '' end as Room,
               case when p_HasAccom then x.Accom else '' end as Accom,
               x.HotelCity, x.HotCat, x.PLDepFlight
        from pg_temp.GroupXXX x where x.PLSpoExists = 1) k
  left join lateral dbo.PLSpoValsForFlight(k.PriceListNo, p_Now, k.CheckIn, k.Night, k.Hotel,
                                           k.Room, k.Accom, '', k.HotelCity, k.HotCat, 0,
                                           k.PLDepFlight, '', '') v on true;
end
$$;

-- Gives the rows of GroupXXX with special offers the package offer of their key in ZZZ (price
-- list, hotel, check-in, nights, departure flight; the room when p_HasRoom, the accommodation
-- when p_HasAccom, the board when p_ByBoard), adds the hotel offers per occupancy
-- (dbo.PLSpoVals mode 2) when hotel p_Hotel has any, then applies the percentage, the amounts
-- (a child group's amount once, or once per child when p_ChdByCount), the offer price and what
-- early booking applies to. Sale date p_Now.
create or replace function pg_temp.GroupApplyOffers(p_Hotel text, p_Now timestamp,
                                                    p_HasRoom boolean, p_HasAccom boolean,
                                                    p_ByBoard boolean, p_ChdByCount boolean)
returns void
language plpgsql volatile as $$
begin
  -- The package offer of each row's key (a NULL departure flight matches none).
  update pg_temp.GroupXXX x
  set SpoPer = z.SpoPer, SpoAdlVal = z.SpoAdlVal, SpoExtB1Val = z.SpoExtB1Val,
      SpoExtB2Val = z.SpoExtB2Val, SpoChdGrp1Val = z.SpoChdGrp1Val,
      SpoChdGrp2Val = z.SpoChdGrp2Val, SpoChdGrp3Val = z.SpoChdGrp3Val,
      SpoChdGrp4Val = z.SpoChdGrp4Val, PasEBValidFlight = z.PasEBValidFlight,
      EBFlightValid = z.EBFlightValid, EBHotelValid = z.EBHotelValid,
      SpoFlightTot = z.SpoAdlVal * x.Adl
                     + case when x.HAdult - x.Adl >= 1 then z.SpoExtB1Val else 0 end
                     + case when x.HAdult - x.Adl >= 2 then z.SpoExtB2Val else 0 end
                     + case when x.C1 > 0 then z.SpoChdGrp1Val * x.C1 else 0 end
                     + case when x.C2 > 0 then z.SpoChdGrp2Val * x.C2 else 0 end
                     + case when x.C3 > 0 then z.SpoChdGrp3Val * x.C3 else 0 end
                     + case when x.C4 > 0 then z.SpoChdGrp4Val * x.C4 else 0 end
  from pg_temp.ZZZ z
  where x.PLSpoExists = 1 and z.PriceListNo = x.PriceListNo and z.Hotel = x.Hotel
    and z.CheckIn = x.CheckIn and z.Night = x.Night and z.PLDepFlight = x.PLDepFlight
    and z.Room = case when p_HasRoom then x.Room else '' end
    and z.Accom = case when p_HasAccom then x.Accom else '' end
    and (not p_ByBoard or z.Board = x.Board);

  -- The hotel offers computed for each occupancy.
  if exists (select 1 from CatHotelSpo h where h.Hotel = p_Hotel) then
    update pg_temp.GroupXXX x
    set SpoPer = v.SpoPer, SpoAdlVal = x.SpoAdlVal + coalesce(v.AdlVal, 0),
        SpoExtB1Val = x.SpoExtB1Val + coalesce(v.ExtB1Val, 0),
        SpoExtB2Val = x.SpoExtB2Val + coalesce(v.ExtB2Val, 0),
        SpoChdGrp1Val = x.SpoChdGrp1Val + coalesce(v.ChdGrp1Val, 0),
        SpoChdGrp2Val = x.SpoChdGrp2Val + coalesce(v.ChdGrp2Val, 0),
        SpoChdGrp3Val = x.SpoChdGrp3Val + coalesce(v.ChdGrp3Val, 0),
        SpoChdGrp4Val = x.SpoChdGrp4Val + coalesce(v.ChdGrp4Val, 0),
        SpoHotelTot = coalesce(v.HotelTot, 0),
        PasEBValidHotel = coalesce(v.PEBValidForHotel, 1)
    from (select y.UKey, o.*
          from pg_temp.GroupXXX y
          cross join lateral dbo.PLSpoVals(2, y.PriceListNo, p_Now, y.CheckIn, y.Night,
                                           y.Hotel, y.Room, y.Accom, y.Board, y.Adl, y.HAdult,
                                           y.C1, y.C2, y.C3, y.C4, y.HotelCity, y.HotCat, 0,
                                           y.DepFlight, '', '') o
          where y.PLSpoExists = 1) v
    where x.UKey = v.UKey;
  end if;

  update pg_temp.GroupXXX
  set PLSpoExists = 0
  where PLSpoExists = 1
    and coalesce(SpoPer, 0) = 0 and coalesce(SpoAdlVal, 0) = 0
    and coalesce(SpoExtB1Val, 0) = 0 and coalesce(SpoExtB2Val, 0) = 0
    and coalesce(SpoChdGrp1Val, 0) = 0 and coalesce(SpoChdGrp2Val, 0) = 0
    and coalesce(SpoChdGrp3Val, 0) = 0 and coalesce(SpoChdGrp4Val, 0) = 0;

  -- The percentage on the adult price and each price that is not 0; the flight share of it
  -- from the prices before.
  update pg_temp.GroupXXX
  set SaleAdl = SaleAdl * (1 + SpoPer / 100),
      SaleExtBed1 = case when SaleExtBed1 <> 0 then SaleExtBed1 * (1 + SpoPer / 100)
                         else SaleExtBed1 end,
      SaleExtBed2 = case when SaleExtBed2 <> 0 then SaleExtBed2 * (1 + SpoPer / 100)
                         else SaleExtBed2 end,
      SaleChdG1 = case when SaleChdG1 <> 0 then SaleChdG1 * (1 + SpoPer / 100) else SaleChdG1 end,
      SaleChdG2 = case when SaleChdG2 <> 0 then SaleChdG2 * (1 + SpoPer / 100) else SaleChdG2 end,
      SaleChdG3 = case when SaleChdG3 <> 0 then SaleChdG3 * (1 + SpoPer / 100) else SaleChdG3 end,
      SaleChdG4 = case when SaleChdG4 <> 0 then SaleChdG4 * (1 + SpoPer / 100) else SaleChdG4 end,
      SpoFlightTot = (least(HAdult, Adl) * SaleAdl
                      + case when HAdult - Adl >= 1 then SaleExtBed1 else 0 end
                      + case when HAdult - Adl >= 2 then SaleExtBed2 else 0 end
                      + case when C1 > 0 then SaleChdG1 * C1 else 0 end
                      + case when C2 > 0 then SaleChdG2 * C2 else 0 end
                      + case when C3 > 0 then SaleChdG3 * C3 else 0 end
                      + case when C4 > 0 then SaleChdG4 * C4 else 0 end) * SpoPer / 100
  where PLSpoExists = 1 and SpoPer <> 0;

  -- The amounts, unless a percentage applied without a hotel offer.
  update pg_temp.GroupXXX
  set SaleAdl = SaleAdl + coalesce(SpoAdlVal, 0),
      SaleExtBed1 = case when SaleExtBed1 <> 0 then SaleExtBed1 + coalesce(SpoExtB1Val, 0)
                         else SaleExtBed1 end,
      SaleExtBed2 = case when SaleExtBed2 <> 0 then SaleExtBed2 + coalesce(SpoExtB2Val, 0)
                         else SaleExtBed2 end,
      SaleChdG1 = case when SaleChdG1 <> 0
                         then SaleChdG1 + coalesce(SpoChdGrp1Val, 0)
                                        * case when p_ChdByCount then C1 else 1 end
                       else SaleChdG1 end,
      SaleChdG2 = case when SaleChdG2 <> 0
                         then SaleChdG2 + coalesce(SpoChdGrp2Val, 0)
                                        * case when p_ChdByCount then C2 else 1 end
                       else SaleChdG2 end,
      SaleChdG3 = case when SaleChdG3 <> 0
                         then SaleChdG3 + coalesce(SpoChdGrp3Val, 0)
                                        * case when p_ChdByCount then C3 else 1 end
                       else SaleChdG3 end,
      SaleChdG4 = case when SaleChdG4 <> 0
                         then SaleChdG4 + coalesce(SpoChdGrp4Val, 0)
                                        * case when p_ChdByCount then C4 else 1 end
                       else SaleChdG4 end
  where PLSpoExists = 1 and (SpoPer = 0 or SpoHotelTot <> 0);

  -- The offer price, whether an offer still applies, and what early booking applies to.
  update pg_temp.GroupXXX
  set SalePrice = least(HAdult, Adl) * SaleAdl
                  + case when HAdult - Adl >= 1 then SaleExtBed1 else 0 end
                  + case when HAdult - Adl >= 2 then SaleExtBed2 else 0 end
                  + case when C1 > 0 then SaleChdG1 else 0 end
                  + case when C2 > 0 then SaleChdG2 else 0 end
                  + case when C3 > 0 then SaleChdG3 else 0 end
                  + case when C4 > 0 then SaleChdG4 else 0 end,
      PLSpoExists = case when SpoPer <> 0 or SpoAdlVal <> 0
                              or (HAdult - Adl >= 1 and SpoExtB1Val <> 0)
                              or (HAdult - Adl >= 2 and SpoExtB2Val <> 0)
                              or (C1 > 0 and SpoChdGrp1Val <> 0)
                              or (C2 > 0 and SpoChdGrp2Val <> 0)
                              or (C3 > 0 and SpoChdGrp3Val <> 0)
                              or (C4 > 0 and SpoChdGrp4Val <> 0) then 1 else 0 end,
      EBAmount = trunc(case when SpoPer = 0 then
                         (EBAmount + SpoFlightTot * coalesce(EBFlightValid, 0)
                          + SpoHotelTot * coalesce(EBHotelValid, 0))
                         * coalesce(PasEBValidFlight, 0) * coalesce(PasEBValidHotel, 0)
                       else
                         (EBAmount + EBAmount * SpoPer * coalesce(EBFlightValid, 0) / 100
                          + SpoHotelTot * coalesce(EBHotelValid, 0))
                         * coalesce(PasEBValidFlight, 0) * coalesce(PasEBValidHotel, 0) end),
      PasEBPer = PasEBPer * coalesce(PasEBValidFlight, 0) * coalesce(PasEBValidHotel, 0)
  where PLSpoExists = 1;
end
$$;

-- The hotel kick-back: dropped where an early-booking percentage applies and the rule excludes
-- early booking; else its amount (the rule's adult price converted into the row's currency on
-- p_Now; no rate gives no kick-back) comes off the price and off the early-booking base.
-- p_ScaleAdl scales the adult price by the same ratio as the price (a price of 0 keeps it).
create or replace function pg_temp.MerlinKickBack(p_Now timestamp, p_ScaleAdl boolean)
returns void
language plpgsql volatile as $$
begin
  update pg_temp.GroupXXX set HKB_Exists = 0
  where HKB_Exists = 1 and PasEBPer > 0 and HKB_EBOpt = 1;

  update pg_temp.GroupXXX x
  set HKB_Amount = a.Amount,
      SalePrice = x.SalePrice - a.Amount,
      SaleAdl = case when p_ScaleAdl and x.SalePrice <> 0
                       then x.SaleAdl * (x.SalePrice - a.Amount) / x.SalePrice
                     else x.SaleAdl end,
      EBAmount = case when x.EBAmount > 0 then trunc(x.EBAmount - a.Amount) else 0 end
  from (
    select y.UKey,
           coalesce(dbo.Calc_HotKickBack_PS(
             y.HotSaleAdl, y.HotSaleExtBed1, y.HotSaleExtBed2, y.HKB_PriceType, y.HKB_CalcType,
             y.HKB_AdlPrice * r.Rate, y.HKB_SupPer, y.HKB_Cur, y.Night, y.Adl,
             case when y.HAdult - y.Adl >= 1 then 1 else 0 end,
             case when y.HAdult - y.Adl >= 2 then 1 else 0 end,
             y.PriceListNo, y.PRecNo, y.HotChdPrice, y.Cur, '', y.SpoHotelTot), 0) as Amount
    from pg_temp.GroupXXX y
    join (select d.HKB_Cur, d.Cur, d.Market,
                 dbo.ufn_Exchange(p_Now, d.HKB_Cur, d.Cur, 1, 1, d.Market) as Rate
          from (select distinct HKB_Cur, Cur, Market from pg_temp.GroupXXX
                where HKB_Exists = 1) d) r
      on r.HKB_Cur is not distinct from y.HKB_Cur and r.Cur is not distinct from y.Cur
     and r.Market is not distinct from y.Market
    where y.HKB_Exists = 1
  ) a
  where x.UKey = a.UKey;
end
$$;

-- The early-booking discount by nights: the nights up to p_EndDate at the first percentage
-- p_Per, the rest at the second p_Per2, one division over the summed shares (so that an exact
-- half cent stays exact until the price is stored with two places). REQUIRES: p_Night > 0.
create or replace function pg_temp.EBDiscount(p_Amount integer, p_Per numeric, p_Per2 numeric,
                                              p_CheckIn timestamp, p_Night integer,
                                              p_EndDate timestamp)
returns numeric
language sql immutable as $$
  select (p_Amount * p_Per * ((p_EndDate::date - p_CheckIn::date) + 1)
          + p_Amount * p_Per2
            * ((p_CheckIn + (p_Night - 1) * interval '1 day')::date - p_EndDate::date))
         / (p_Night * 100)
$$;

-- The early-booking discount off the price of each row with a base and a percentage; a stay of
-- no nights keeps its price. p_ScaleAdl scales the adult price by the same ratio as the price (a
-- price of 0 keeps it).
create or replace function pg_temp.MerlinDeduction(p_ScaleAdl boolean) returns void
language plpgsql volatile as $$
begin
  update pg_temp.GroupXXX
  set SalePrice = SalePrice - pg_temp.EBDiscount(EBAmount, PasEBPer, PasEBPer2, CheckIn, Night,
                                                 PEB_ResEndDate),
      SaleAdl = case when p_ScaleAdl and SalePrice <> 0 then
                  SaleAdl * (SalePrice - pg_temp.EBDiscount(EBAmount, PasEBPer, PasEBPer2,
                                                            CheckIn, Night, PEB_ResEndDate))
                  / SalePrice
                else SaleAdl end
  where EBAmount > 0 and PasEBPer <> 0 and Night > 0;
end
$$;

-- The places p_IDs of the reference lists (Countries, Cities), each once: RecID, the name in the
-- fixed language "RU" (NULL without one), the name and the code.
create or replace function pg_temp.RefPlaces(p_IDs integer[])
returns table (RecID integer, LocalName text, Name text, Code text)
language sql stable as $$
  select l.RecID, dbo.FindLocalName(l.NameID, 'RU'), l.Name, l.Code
  from Location l
  where l.RecID = any (p_IDs)
$$;

-- The document of the rows of GroupXXX: References (the cities and countries of the package of
-- the highest price list and of the hotel, categories, hotels, the flights of GroupFlights,
-- rooms, accommodations, boards; each list ordered by its attributes, an empty one left out),
-- then the price tree PriceList / Hotel / Room / Date / Price, a level's element starting where a
-- value of it or of a level above changes from the previous row in price order. Free of the
-- characters that XML 1.0 forbids. p_HotelContent (NULL for none) goes into each Hotel
-- reference; p_WithSaleAdl writes each price's adult price. A Date's TermType is left out where
-- it is NULL.
create or replace function pg_temp.MerlinDocument(p_Hotel text, p_HotelContent xml,
                                                  p_WithSaleAdl boolean) returns text
language plpgsql volatile as $$
declare
  v_DepCity integer;
  v_ArrCity integer;
  v_HotelCity integer;
  v_HotelCountry integer;
  v_Refs xml;
  v_Body text;
begin
  select cp.DepCity, cp.ArrCity into v_DepCity, v_ArrCity
  from CatalogPack cp
  where cp.RecID = (select max(x.PriceListNo) from pg_temp.GroupXXX x);
  select h.Location, dbo.GetCountry(h.Location) into v_HotelCity, v_HotelCountry
  from Hotel h where h.Code = p_Hotel order by h.RecID limit 1;

  select xmlconcat(
    (select xmlelement(name "Countries",
              xmlagg(xmlelement(name "Country",
                       xmlattributes(l.RecID as "Country", l.LocalName as "Name",
                                     l.Name as "LatinName", l.Code as "Code"))
                     order by l.RecID, l.LocalName collate "C" nulls first,
                              l.Name collate "C" nulls first, l.Code collate "C" nulls first))
     from pg_temp.RefPlaces(array[v_HotelCountry, dbo.GetCountry(v_DepCity),
                                  dbo.GetCountry(v_ArrCity)]) l
     having count(*) > 0),
    (select xmlelement(name "Cities",
              xmlagg(xmlelement(name "City",
                       xmlattributes(l.RecID as "City", l.LocalName as "Name",
                                     l.Name as "LatinName", l.Code as "Code"))
                     order by l.RecID, l.LocalName collate "C" nulls first,
                              l.Name collate "C" nulls first, l.Code collate "C" nulls first))
     from pg_temp.RefPlaces(array[v_HotelCity, v_DepCity, v_ArrCity]) l
     having count(*) > 0),
    (select xmlelement(name "Categories",
              xmlagg(xmlelement(name "Category",
                       xmlattributes(c.HotCat as "Category", c.CatName as "Name",
                                     c.CatName as "LatinName"))
                     order by c.HotCat collate "C" nulls first, c.CatName collate "C" nulls first))
     from (select distinct x.HotCat, x.CatName from pg_temp.GroupXXX x) c
     having count(*) > 0),
    (select xmlelement(name "Hotels",
              xmlagg(xmlelement(name "Hotel",
                       xmlattributes(h.Hotel as "Hotel", h.LocalName as "Name",
                                     h.LatinName as "LatinName", h.Country as "Country",
                                     h.City as "City", h.Category as "Category"),
                       p_HotelContent)
                     order by h.Hotel collate "C" nulls first, h.LocalName collate "C" nulls first,
                              h.LatinName collate "C" nulls first, h.Country nulls first,
                              h.City nulls first, h.Category collate "C" nulls first))
     from (select distinct x.Hotel, dbo.FindLocalName(ht.NameID, x.Market) as LocalName,
                  ht.Name as LatinName, x.HotelCountry as Country, x.HotelCity as City,
                  x.HotCat as Category
           from (select distinct y.Hotel, y.Market, y.HotelCountry, y.HotelCity, y.HotCat
                 from pg_temp.GroupXXX y) x
           join lateral (select h.* from Hotel h where h.Code = x.Hotel order by h.RecID
                         limit 1) ht on true) h
     having count(*) > 0),
    (select xmlelement(name "Airlines",
              xmlagg(xmlelement(name "Airline",
                       xmlattributes(a.AirLine as "AirLine", a.AirLineName as "Name",
                                     a.LatinAirLineName as "LatinName",
                                     a.AirLineCarCode as "CarCode"))
                     order by a.AirLine collate "C" nulls first,
                              a.AirLineName collate "C" nulls first,
                              a.LatinAirLineName collate "C" nulls first,
                              a.AirLineCarCode collate "C" nulls first))
     from (select distinct f.AirLine, f.AirLineName, f.LatinAirLineName, f.AirLineCarCode
           from pg_temp.GroupFlights f) a
     having count(*) > 0),
    (select xmlelement(name "Airports",
              xmlagg(xmlelement(name "Airport",
                       xmlattributes(a.Airport as "Airport", a.AirPortName as "Name",
                                     a.LatinAirPortName as "LatinName", a.AirportCity as "City",
                                     a.AirportCityCode as "AirportCityCode",
                                     a.AirportCityName as "AirportCityName",
                                     a.AirportCityLatinName as "AirportCityLatinName"))
                     order by a.Airport collate "C" nulls first,
                              a.AirPortName collate "C" nulls first,
                              a.LatinAirPortName collate "C" nulls first,
                              a.AirportCity nulls first))
     from (select distinct f.Airport, f.AirPortName, f.LatinAirPortName, f.AirportCity,
                  f.AirportCityCode, f.AirportCityName, f.AirportCityLatinName
           from pg_temp.GroupFlights f) a
     having count(*) > 0),
    (select xmlelement(name "Flights",
              xmlagg(xmlelement(name "Flight",
                       xmlattributes(g.Flight as "Flight", g.DepAir as "DepAir",
                                     g.ArrAir as "ArrAir", g.DepCity as "DepCity",
                                     g.ArrCity as "ArrCity", g.Direction as "Direction"),
                       (select xmlelement(name "FlightTimes",
                                 xmlagg(xmlelement(name "FlightTime",
                                          xmlattributes(t.Date as "Date",
                                                        t.DepTime as "DepTime",
                                                        t.ArrTime as "ArrTime"))
                                        order by t.Date, t.DepTime collate "C" nulls first,
                                                 t.ArrTime collate "C" nulls first))
                        from (select distinct f.Date, f.DepTime, f.ArrTime
                              from pg_temp.GroupFlights f
                              where f.Flight = g.Flight and f.Direction = g.Direction
                                and f.DepCity is not distinct from g.DepCity
                                and f.ArrCity is not distinct from g.ArrCity) t
                        having count(*) > 0))
                     order by g.Flight collate "C" nulls first, g.DepAir collate "C" nulls first,
                              g.ArrAir collate "C" nulls first, g.DepCity collate "C" nulls first,
                              g.ArrCity collate "C" nulls first,
                              g.Direction collate "C" nulls first))
     from (select distinct f.Flight, f.DepAir, f.ArrAir, f.DepCity, f.ArrCity, f.Direction
           from pg_temp.GroupFlights f) g
     having count(*) > 0),
    (select xmlelement(name "Rooms",
              xmlagg(xmlelement(name "Room",
                       xmlattributes(r.Room as "Room", r.LocalName as "Name",
                                     r.LatinName as "LatinName", r.GrpCode as "RoomGroup",
                                     r.GrpLocalName as "RoomGroupName",
                                     r.GrpName as "RoomGroupLatinName"))
                     order by r.Room collate "C" nulls first, r.LocalName collate "C" nulls first,
                              r.LatinName collate "C" nulls first,
                              r.GrpCode collate "C" nulls first,
                              r.GrpLocalName collate "C" nulls first,
                              r.GrpName collate "C" nulls first))
     from (select distinct x.Room, dbo.FindLocalName(rm.NameID, x.Market) as LocalName,
                  rm.Name as LatinName, g.Code as GrpCode,
                  dbo.FindLocalName(g.NameID, x.Market) as GrpLocalName, g.Name as GrpName
           from (select distinct y.Room, y.Market from pg_temp.GroupXXX y) x
           join Room rm on rm.Code = x.Room
           left join GrpRoomDet d on d.Room = rm.Code
           left join GrpRoom g on g.Code = d.GrpCode) r
     having count(*) > 0),
    (select xmlelement(name "Accommodations",
              xmlagg(xmlelement(name "Accommodation",
                       xmlattributes(a.Accom as "Accom", a.LocalName as "Name",
                                     a.LatinName as "LatinName"))
                     order by a.Accom collate "C" nulls first, a.LocalName collate "C" nulls first,
                              a.LatinName collate "C" nulls first))
     from (select distinct x.Accom, dbo.FindLocalName(ra.NameID, x.Market) as LocalName,
                  ra.Name as LatinName
           from (select distinct y.Accom, y.Market from pg_temp.GroupXXX y) x
           join RoomAccom ra on ra.Code = x.Accom) a
     having count(*) > 0),
    (select xmlelement(name "Boards",
              xmlagg(xmlelement(name "Board",
                       xmlattributes(b.Board as "Board", b.LocalName as "Name",
                                     b.LatinName as "LatinName", b.GrpCode as "BoardGroup",
                                     b.GrpLocalName as "BoardGroupName",
                                     b.GrpName as "BoardGroupLatinName"))
                     order by b.Board collate "C" nulls first, b.LocalName collate "C" nulls first,
                              b.LatinName collate "C" nulls first,
                              b.GrpCode collate "C" nulls first,
                              b.GrpLocalName collate "C" nulls first,
                              b.GrpName collate "C" nulls first))
     from (select distinct x.Board, dbo.FindLocalName(bd.NameID, x.Market) as LocalName,
                  bd.Name as LatinName, g.Code as GrpCode,
                  dbo.FindLocalName(g.NameID, x.Market) as GrpLocalName, g.Name as GrpName
           from (select distinct y.Board, y.Market from pg_temp.GroupXXX y) x
           join Board bd on bd.Code = x.Board
           left join GrpBoardDet d on d.Board = bd.Code
           left join GrpBoard g on g.Code = d.GrpCode) b
     having count(*) > 0))
    into v_Refs;

  with Ordered as (
    select x.*,
           row(x.Market, x.Operator) as ListKey,
           row(x.Hotel, x.Package, x.HotelCountry, x.HotelCity) as HotelKey,
           row(x.Room, x.Accom, x.Board, x.PriceAID, x.C1A1, x.C1A2, x.C2A1, x.C2A2, x.C3A1,
               x.C3A2, x.C4A1, x.C4A2) as RoomKey,
           row(x.PriceListNo, x.FlightClass, x.Cur, x.SaleSPONo, x.PRecNo, x.CheckIn,
               x.Night, x.TermType) as DateKey,
           row_number() over (order by x.Market collate "C" nulls first,
                                       x.Operator collate "C" nulls first,
                                       x.Hotel collate "C" nulls first,
                                       x.Package collate "C" nulls first,
                                       x.Room collate "C" nulls first,
                                       x.Accom collate "C" nulls first,
                                       x.Board collate "C" nulls first, x.CheckIn, x.Night,
                                       x.HAdult, x.C4, x.C3, x.C2, x.C1, x.PriceListNo,
                                       x.ARecNo, x.PRecNo, x.HAPID) as n
    from pg_temp.GroupXXX x
  ),
  Levels as (
    -- The highest level whose key differs from the previous row's starts at this row (1 the
    -- price list ... 4 the date, 5 none; the first row starts them all), and the next row's
    -- says which levels end after this one (1 all of them after the last row). Keys compare
    -- NULL equal to NULL.
    select o.*,
           case when o.ListKey is distinct from lag(o.ListKey) over w then 1
                when o.HotelKey is distinct from lag(o.HotelKey) over w then 2
                when o.RoomKey is distinct from lag(o.RoomKey) over w then 3
                when o.DateKey is distinct from lag(o.DateKey) over w then 4
                else 5 end as StartLevel
    from Ordered o
    window w as (order by o.n)
  ),
  Tagged as (
    select l.*, lead(l.StartLevel, 1, 1) over (order by l.n) as EndLevel
    from Levels l
  )
  select string_agg(
           case when t.StartLevel <= 1 then
             pg_temp.StartTag(xmlelement(name "PriceList",
               xmlattributes(t.Market as "Market", t.Operator as "Operator")))
           else '' end
           || case when t.StartLevel <= 2 then
                pg_temp.StartTag(xmlelement(name "Hotel",
                  xmlattributes(t.Hotel as "Hotel", t.Package as "Package",
                                t.HotelCountry as "Country", t.HotelCity as "City")))
              else '' end
           || case when t.StartLevel <= 3 then
                pg_temp.StartTag(xmlelement(name "Room",
                  xmlattributes(t.Room as "Room", t.Accom as "Accom", t.Board as "Board",
                                t.PriceAID as "PriceAID", t.C1A1 as "C1A1", t.C1A2 as "C1A2",
                                t.C2A1 as "C2A1", t.C2A2 as "C2A2", t.C3A1 as "C3A1",
                                t.C3A2 as "C3A2", t.C4A1 as "C4A1", t.C4A2 as "C4A2")))
              else '' end
           || case when t.StartLevel <= 4 then
                pg_temp.StartTag(xmlelement(name "Date",
                  xmlattributes(t.PriceListNo as "PriceListNo", t.FlightClass as "FlightClass",
                                t.Cur as "Cur", t.SaleSPONo as "SaleSpoNo",
                                t.PRecNo as "PRecNo", t.CheckIn as "CheckIn",
                                t.Night as "Night", t.TermType as "TermType")))
              else '' end
           || xmlelement(name "Price",
                xmlattributes(t.UKey as "UKey", t.HAPID as "PriceRecID",
                              t.Accomodation as "Accomodation", t.HAdult as "Adult",
                              t.C1 as "C1", t.C2 as "C2", t.C3 as "C3", t.C4 as "C4",
                              t.AdlPrice as "AdlPrice", t.EBed1 as "EBed1", t.EBed2 as "EBed2",
                              t.SaleChdG1 as "SaleChdG1", t.SaleChdG2 as "SaleChdG2",
                              t.SaleChdG3 as "SaleChdG3", t.SaleChdG4 as "SaleChdG4",
                              case when p_WithSaleAdl then t.SaleAdl end as "SaleAdl",
                              t.SalePrice as "SalePrice", t.OldSalePrice as "OldSalePrice",
                              t.PasEBPer as "PasEBPer"))::text
           || case when t.EndLevel <= 4 then '</Date>' else '' end
           || case when t.EndLevel <= 3 then '</Room>' else '' end
           || case when t.EndLevel <= 2 then '</Hotel>' else '' end
           || case when t.EndLevel <= 1 then '</PriceList>' else '' end,
           '' order by t.n)
    into v_Body
  from Tagged t;

  return pg_temp.XmlSafe('<PriceLists>'
                         || coalesce('<References>' || v_Refs::text || '</References>',
                                     '<References/>')
                         || coalesce(v_Body, '') || '</PriceLists>');
end
$$;

-- Prices the group (hotel p_Hotel, holiday package p_HolPack, market p_Market, operator
-- p_Operator) over the catalogue packages p_Packs into the working tables, step by step, and
-- returns hasEB (1 when a price carries an early-booking percentage), or NULL when the group has
-- no price line. p_LatestEB 1 prefers the latest early-booking rule and period. p_Invia chooses
-- INVIA's rules (INVIAQry's session script): the package category's name as TermType, the
-- adults always in the label, early-booking periods without their boards, the package offers
-- looked up by INVIAOfferKeys, the adult price scaled with the kick-back and the discount.
create or replace function pg_temp.GroupPricing(
  p_Hotel text, p_HolPack text, p_Market text, p_Operator text, p_Packs integer[],
  p_LatestEB integer, p_Invia boolean)
returns smallint
language plpgsql volatile as $$
declare
  v_Now timestamp := pg_temp.HbNow();
  v_Today timestamp := dbo.DateOnly(pg_temp.HbNow());
begin
  perform pg_temp.MerlinTables();
  if pg_temp.MerlinPriceRows(p_Hotel, p_Packs, v_Today) = 0 then
    return null;
  end if;
  perform pg_temp.MerlinFlights(p_Market, v_Today);
  perform pg_temp.MerlinOccupancies(v_Now, case when p_Invia then p_Market end, p_Invia);
  perform pg_temp.MerlinEarlyBooking(p_Hotel, p_HolPack, p_Market, p_Operator, p_LatestEB,
                                     v_Today, not p_Invia);
  perform pg_temp.GroupOffers(p_Hotel, p_HolPack, v_Now, p_Invia);
  perform pg_temp.MerlinKickBack(v_Now, p_Invia);
  perform pg_temp.MerlinDeduction(p_Invia);
  return case when exists (select 1 from pg_temp.GroupXXX where PasEBPer > 0) then 1 else 0 end;
end
$$;

-- Prices the group (hotel p_Hotel, holiday package p_HolPack, market p_Market, operator
-- p_Operator) over the catalogue packages p_Packs (GroupPricing; p_LatestEB and p_Invia as
-- there) and returns the document with hasEB (1 when a price carries an early-booking
-- percentage) and hasPrice (0, with no document, when the group has no price line). INVIA's
-- document writes each price's adult price and holds INVIAHotelContent(p_ImageFilesUrl,
-- p_HotelRecId) in each hotel reference.
create or replace function pg_temp.GroupQry(
  p_Hotel text, p_HolPack text, p_Market text, p_Operator text, p_Packs integer[],
  p_LatestEB integer, p_Invia boolean, p_ImageFilesUrl text, p_HotelRecId integer)
returns table (doc text, "hasEB" smallint, "hasPrice" smallint)
language plpgsql volatile
-- Each statement here is planned for one call; with a large price table its costs would make
-- the planner compile expressions, which takes longer than it saves.
set jit = off
-- Sorting and hashing the price table in memory.
set work_mem = '64MB'
as $$
declare
  v_hasEB smallint := pg_temp.GroupPricing(p_Hotel, p_HolPack, p_Market, p_Operator, p_Packs,
                                           p_LatestEB, p_Invia);
  v_HotelContent xml;
begin
  if v_hasEB is null then
    return query select null::text, 0::smallint, 0::smallint;
    return;
  end if;
  if p_Invia then
    -- A statement of its own: INVIAQry's script is installed only in sessions that use it.
    v_HotelContent := pg_temp.INVIAHotelContent(p_ImageFilesUrl, p_HotelRecId);
  end if;
  return query select pg_temp.MerlinDocument(p_Hotel, v_HotelContent, p_Invia), v_hasEB,
                      1::smallint;
end
$$;

-- The MerlinX price list of the group (hotel p_Hotel, holiday package p_HolPack, market
-- p_Market, operator p_Operator) over the catalogue packages p_Packs: the document, hasEB and
-- hasPrice as GroupQry returns them. p_hasEB and p_hasPrice are the caller's in-out start
-- values; both are set here. p_LatestEB 1 prefers the latest early-booking rule and period.
create or replace function pg_temp.MerlinQry(
  p_Hotel text, p_HolPack text, p_Market text, p_Operator text, p_LatestEB smallint,
  p_hasEB smallint, p_hasPrice smallint, p_Packs integer[])
returns table (doc text, "hasEB" smallint, "hasPrice" smallint)
language sql volatile as $$
  select * from pg_temp.GroupQry(p_Hotel, p_HolPack, p_Market, p_Operator, p_Packs,
                                 coalesce(p_LatestEB, 0), false, null, null)
$$;
