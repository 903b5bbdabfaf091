-- The TourIndex price list of one package and hotel: pg_temp.TourIndexQry and the steps it calls,
-- each a function of its own that fills one or two working tables. The working tables are
-- temporary tables dropped at the end of the calling statement's transaction, so nothing is left
-- on the session after a call, whether it succeeds or fails, and two calls on one connection
-- never meet. Needs pg_temp.Flights (TmpFlightQry, InsTmpFlight) and the Common and
-- PriceListCommon session functions.

-- A price with its special offer's percentage p_SpoPer, stored with two places.
create or replace function pg_temp.OfferPct(p_Sale numeric, p_SpoPer numeric) returns numeric
language sql immutable as $$
  select case when p_SpoPer <> 0 then round(p_Sale * (1 + p_SpoPer / 100), 2) else p_Sale end
$$;

-- A price other than the adult price of a row with special offers, by p_Mode: 0 (no offer
-- active) p_Sale as it is; 1 with the percentage p_SpoPer; 2 with the percentage, then the amount
-- p_Val when that price is not 0.
create or replace function pg_temp.OfferPrice(p_Sale numeric, p_SpoPer numeric, p_Val numeric,
                                              p_Mode integer)
returns numeric
language sql immutable as $$
  select case when p_Mode = 0 then p_Sale
              when p_Mode = 2 and pg_temp.OfferPct(p_Sale, p_SpoPer) <> 0
                then pg_temp.OfferPct(p_Sale, p_SpoPer) + p_Val
              else pg_temp.OfferPct(p_Sale, p_SpoPer) end
$$;

-- Makes the working tables ready for a call: created once per session (when absent), they
-- live with the session, so that the statements that read them keep their plans; their rows go
-- at the end of each transaction (MakeWorkTables), and a call finds them empty. No keys: the steps read them
-- whole. CandTbl (priced lines, RecID numbering them in the call), EBTbl (early-booking rule
-- lines), YYY (special-offer keys), PLSPOHotel (hotel offers), XXX (lines by occupancy: the
-- working values of each price row that later steps read; what only the filling needs, such as
-- the child rule's prices, the counted children and the line's own ages, stays in the query that
-- fills it) and HKBRateTbl (kick-back rates).
create or replace function pg_temp.TourIndexTables() returns void
language plpgsql volatile as $$
begin
  if to_regclass('pg_temp.HKBRateTbl') is not null then
    -- Rows of a call in this transaction (a caller's own transaction around several calls).
    delete from pg_temp.CandTbl;
    delete from pg_temp.EBTbl;
    delete from pg_temp.YYY;
    delete from pg_temp.PLSPOHotel;
    delete from pg_temp.XXX;
    delete from pg_temp.HKBRateTbl;
    return;
  end if;
  create temp table pg_temp.CandTbl (
    RecID integer,
    PriceListNo integer, ARecNo integer, PRecNo integer,
    Hotel varchar(10), Room varchar(10), Accom varchar(10), Board varchar(10), Adl integer,
    CheckIn timestamp(0), Night integer, Cur varchar(10),
    SaleAdl numeric(18,2), SaleExtBed1 numeric(18,2), SaleExtBed2 numeric(18,2),
    SaleChdG1 numeric(18,2), SaleChdG2 numeric(18,2), SaleChdG3 numeric(18,2),
    SaleChdG4 numeric(18,2),
    ChdG1Age1 numeric(5,2), ChdG1Age2 numeric(5,2), ChdG2Age1 numeric(5,2),
    ChdG2Age2 numeric(5,2), ChdG3Age1 numeric(5,2), ChdG3Age2 numeric(5,2),
    ChdG4Age1 numeric(5,2), ChdG4Age2 numeric(5,2),
    HotelChdRecNo integer,
    HotSaleAdl numeric(18,2), HotSaleExtBed1 numeric(18,2), HotSaleExtBed2 numeric(18,2),
    PLDepFlight varchar(10),
    HolPack varchar(10), Operator varchar(10), Market varchar(10), PasEBValid varchar(1),
    PLSpoExists smallint, FlightClass varchar(10),
    SaleBegDate timestamp(0), SaleEndDate timestamp(0),
    ResBegDate timestamp(0), ResEndDate timestamp(0),
    HotCat varchar(10), HotLocation integer, ChdCalcSale smallint
  );
  create temp table pg_temp.EBTbl (
    ChoiceNo integer,
    RuleID integer, LineID integer,
    Room varchar(10), Board varchar(10), HolPack varchar(10), HolPackGrp varchar(10),
    CrtDate timestamp(0), SaleBegDate timestamp(0), SaleEndDate timestamp(0),
    ResBegDate timestamp(0), ResEndDate timestamp(0),
    MinDay integer, MaxDay integer, DoW varchar(7), PasEBPer numeric(5,2), CinAccom smallint
  );
  create temp table pg_temp.YYY (
    CheckIn timestamp(0), Night integer, Room varchar(10), Accom varchar(10),
    HotelCity integer, HotCat varchar(10), PLDepFlight varchar(10),
    SpoPer numeric(18,2), AdlVal numeric(18,2), ExtB1Val numeric(18,2), ExtB2Val numeric(18,2),
    ChdGrp1Val numeric(18,2), ChdGrp2Val numeric(18,2), ChdGrp3Val numeric(18,2),
    ChdGrp4Val numeric(18,2), PasEBValidFlight smallint, Found boolean
  );
  create temp table pg_temp.PLSPOHotel (
    RecID integer, SpoID integer, Hotel varchar(10), Room varchar(10), Accom varchar(10),
    Board varchar(10), CheckIn timestamp(0), Night integer, Adult integer,
    ChdAgeG1 integer, ChdAgeG2 integer, ChdAgeG3 integer, ChdAgeG4 integer,
    CreateDate timestamp(0), ProcID integer, Adl numeric(18,2), EBed1 numeric(18,2),
    EBed2 numeric(18,2), ChdG1 numeric(18,2), ChdG2 numeric(18,2), ChdG3 numeric(18,2),
    ChdG4 numeric(18,2), RegDate timestamp(0), Agency varchar(10), AgencyGrp varchar(10),
    SaleResource varchar(10), PasEBValid smallint
  );
  create temp table pg_temp.XXX (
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
    Market varchar(10), PasEBValid varchar(1), PLSpoExists smallint, FlightClass varchar(10),
    SaleBegDate timestamp(0), SaleEndDate timestamp(0),
    ResBegDate timestamp(0), ResEndDate timestamp(0), PLDepFlight varchar(10),
    HotCat varchar(10), HotelCountry integer, HotelCity integer, HotChdPrice numeric(18,2),
    SalePrice numeric(18,2), OldSalePrice numeric(18,2), Accomodation text, EBAmount integer,
    PasEBPer numeric(5,2), PasEBPer2 numeric(5,2), PEB_RecID integer, PEB_CinAccom smallint,
    PEB_ResEndDate timestamp(0),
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
  create temp table pg_temp.HKBRateTbl (
    HKB_Cur varchar(10), Cur varchar(10), Market varchar(10), Rate numeric
  );
  perform pg_temp.MakeWorkTables(array['CandTbl', 'EBTbl', 'YYY', 'PLSPOHotel', 'XXX',
                                       'HKBRateTbl']);
end
$$;

-- Fills CandTbl with the candidates: the active lines of hotel p_Hotel in package p_CatPackId
-- from p_Today on inside the window p_Beg to p_End, of visible rooms and boards, within the
-- market's limits (a NULL limit passes all; a NULL capacity or stay passes none). Returns their
-- number.
create or replace function pg_temp.TourIndexCandidates(
  p_CatPackId integer, p_Hotel text, p_Today timestamp, p_Beg timestamp, p_End timestamp,
  p_MaxAdl integer, p_MaxChd integer, p_MaxNight integer)
returns integer
language plpgsql volatile as $$
declare
  v_Lines integer;
begin
  insert into pg_temp.CandTbl (
    RecID, PriceListNo, ARecNo, PRecNo, Hotel, Room, Accom, Board, Adl, CheckIn, Night, Cur,
    SaleAdl, SaleExtBed1, SaleExtBed2, SaleChdG1, SaleChdG2, SaleChdG3, SaleChdG4,
    ChdG1Age1, ChdG1Age2, ChdG2Age1, ChdG2Age2, ChdG3Age1, ChdG3Age2, ChdG4Age1, ChdG4Age2,
    HotelChdRecNo, HotSaleAdl, HotSaleExtBed1, HotSaleExtBed2, PLDepFlight,
    HolPack, Operator, Market, PasEBValid, PLSpoExists, FlightClass,
    SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, HotCat, HotLocation, ChdCalcSale)
  with Pack as materialized (
    -- The package and the hotel, read once for all lines.
    select P.RecID, P.HolPack, P.Operator, P.Market, P.PasEBValid, P.PLSpoExists, P.FlightClass,
           P.SaleBegDate, P.SaleEndDate, P.BegDate, P.EndDate, h.Category, h.Location,
           h.ChdCalcSale
    from CatalogPack P
    join Hotel h on h.Code = p_Hotel
    join HotelCat hc on hc.Code = h.Category
    where P.RecID = p_CatPackId
  ),
  Lines as materialized (
    -- The active price lines of visible rooms and boards within the market's limits, checked
    -- once per line rather than once per check-in.
    select pa.CatPackID, pa.RecNo, pa.Hotel, pa.Room, pa.Accom, pa.Board, pa.Adl, pa.SaleCur
    from CatPriceA pa
    join HotelRoom hr on hr.Hotel = pa.Hotel and hr.Code = pa.Room
    join HotelAccom ha on ha.Hotel = pa.Hotel and ha.Room = pa.Room and ha.Code = pa.Accom
    join HotelBoard hb on hb.Hotel = pa.Hotel and hb.Code = pa.Board
    where pa.CatPackID = p_CatPackId and pa.Status = 1 and pa.Hotel = p_Hotel
      and (hr.VisiblePL is null or hr.VisiblePL = 'Y') and (hr.VisibleXML is null or hr.VisibleXML = 1)
      and (hb.VisiblePL is null or hb.VisiblePL = 'Y') and (hb.VisibleXML is null or hb.VisibleXML = 1)
      and ha.MaxAdl <= coalesce(p_MaxAdl, ha.MaxAdl)
      and ha.MaxChd <= coalesce(p_MaxChd, ha.MaxChd)
  )
  select row_number() over (), k.RecID, pa.RecNo, pp.RecNo,
         pa.Hotel, pa.Room, pa.Accom, pa.Board, pa.Adl, pp.CheckIn, pp.Night, pa.SaleCur,
         pp.SaleAdl, pp.SaleExtBed1, pp.SaleExtBed2,
         pp.SaleChdG1, pp.SaleChdG2, pp.SaleChdG3, pp.SaleChdG4,
         pp.ChdG1Age1, pp.ChdG1Age2, pp.ChdG2Age1, pp.ChdG2Age2,
         pp.ChdG3Age1, pp.ChdG3Age2, pp.ChdG4Age1, pp.ChdG4Age2,
         pp.HotelChdRecNo, pp.HotSaleAdl, pp.HotSaleExtBed1, pp.HotSaleExtBed2, pp.DepFlight,
         k.HolPack, k.Operator, k.Market, k.PasEBValid, k.PLSpoExists, k.FlightClass,
         k.SaleBegDate, k.SaleEndDate, k.BegDate, k.EndDate,
         k.Category, k.Location, k.ChdCalcSale
  from Lines pa
  join CatPriceP pp on pp.CatPackID = pa.CatPackID and pp.PriceAID = pa.RecNo
  cross join Pack k
  where pp.CheckIn >= p_Today and pp.CheckIn >= p_Beg and pp.CheckIn <= p_End
    and pp.Night <= coalesce(p_MaxNight, pp.Night);
  get diagnostics v_Lines = row_count;
  return v_Lines;
end
$$;

-- Fills EBTbl with the early-booking rule lines of the package's market p_Market and operator
-- p_Operator for hotel p_Hotel, on sale on p_Today, numbered in the order of choice (p_LatestEB 1
-- prefers the latest rule); a price row takes the first that fits it.
create or replace function pg_temp.TourIndexEarlyBooking(
  p_Hotel text, p_Today timestamp, p_LatestEB integer, p_Market text, p_Operator text,
  p_HolPack text)
returns void
language plpgsql volatile as $$
begin
    insert into pg_temp.EBTbl
    select row_number() over (
             order by case when p_LatestEB = 1 then r.RuleID end desc nulls last,
                      r.Room collate "C" desc nulls last, r.Board collate "C" desc nulls last,
                      r.HolPack collate "C" desc nulls last,
                      r.HolPackGrp collate "C" asc nulls first,
                      r.CrtDate desc nulls last,
                      case when p_LatestEB = 1 then r.LineID end desc nulls last,
                      r.SaleBegDate desc nulls last, r.ResBegDate desc nulls last,
                      r.LineID, r.Room, r.Board),
           r.RuleID, r.LineID, r.Room, r.Board, r.HolPack, r.HolPackGrp, r.CrtDate,
           r.SaleBegDate, r.SaleEndDate, r.ResBegDate, r.ResEndDate,
           r.MinDay, r.MaxDay, r.DoW, r.PasEBPer, r.CinAccom
    from pg_temp.EBRuleLines(p_Hotel, p_HolPack, p_Market, p_Operator, p_Today) r;

end
$$;

-- Fills YYY and PLSPOHotel for a package with special offers: the package offers are chosen
-- once per key of the lines (rows without a departure flight have none); the hotel offers
-- computed for an occupancy are those of the package and hotel inside the window p_Beg to p_End
-- whose offer qualifies, kept with the offer's ranking values. Returns whether the offers name
-- rooms and accommodations (the keys hold them only then) and whether early booking applies to
-- the package's flight and hotel services with an offer.
create or replace function pg_temp.TourIndexOffers(
  p_CatPackId integer, p_Hotel text, p_Now timestamp, p_Beg timestamp, p_End timestamp,
  p_HolPack text,
  out HasRoom boolean, out HasAccom boolean, out EBFlightValid smallint,
  out EBHotelValid smallint)
language plpgsql volatile as $$
begin
    select exists (select 1 from CatPriceSPO s join CatPriceSPOVal v on v.SpoID = s.RecID
                   where s.PriceListNo = p_CatPackId and coalesce(v.Room, '') <> ''),
           exists (select 1 from CatPriceSPO s join CatPriceSPOVal v on v.SpoID = s.RecID
                   where s.PriceListNo = p_CatPackId and coalesce(v.Accom, '') <> '')
      into HasRoom, HasAccom;
    select coalesce((select pl.PayPasEB from CatPackPlan pl
                     where pl.CatPackID = p_CatPackId and pl.Service = 'FLIGHT'
                     order by pl.StepNo nulls first, pl.PayPasEB desc nulls last limit 1), 0),
           coalesce((select pl.PayPasEB from CatPackPlan pl
                     where pl.CatPackID = p_CatPackId and pl.Service = 'HOTEL'
                     order by pl.StepNo nulls first, pl.PayPasEB desc nulls last limit 1), 0)
      into EBFlightValid, EBHotelValid;

    insert into pg_temp.YYY
    with Keys as materialized (
      select row_number() over () as KeyID, p_CatPackId as PriceListNo, p_Hotel as Hotel, k.*
      from (select distinct c.CheckIn, c.Night,
                   case when HasRoom then c.Room else '' end as Room,
                   case when HasAccom then c.Accom else '' end as Accom,
                   c.HotLocation as HotelCity, c.HotCat, c.PLDepFlight
            from pg_temp.CandTbl c where c.PLDepFlight is not null) k
    ),
    Best as (
      -- Per key the first value by the offer's ranking (the board does not count).
      select b.* from pg_temp.PackageOffers(p_HolPack, p_Now, false,
                                            (select jsonb_agg(k) from Keys k)) b
    )
    select k.CheckIn, k.Night, k.Room, k.Accom, k.HotelCity, k.HotCat, k.PLDepFlight,
           coalesce(b.SpoPer, 0), coalesce(b.AdlVal, 0), coalesce(b.ExtB1Val, 0),
           coalesce(b.ExtB2Val, 0), coalesce(b.ChdGrp1Val, 0), coalesce(b.ChdGrp2Val, 0),
           coalesce(b.ChdGrp3Val, 0), coalesce(b.ChdGrp4Val, 0), coalesce(b.PasEBValid, 1),
           b.KeyID is not null
    from Keys k
    left join Best b on b.KeyID = k.KeyID;

    insert into pg_temp.PLSPOHotel
    select hs.RecID, hs.SpoID, hs.Hotel, hs.Room, hs.Accom, hs.Board, hs.CheckIn, hs.Night,
           hs.Adult, hs.ChdAgeG1, hs.ChdAgeG2, hs.ChdAgeG3, hs.ChdAgeG4, hs.CreateDate,
           hs.ProcID, hs.Adl, hs.EBed1, hs.EBed2, hs.ChdG1, hs.ChdG2, hs.ChdG3, hs.ChdG4,
           s.RegDate, s.Agency, s.AgencyGrp, s.SaleResource, s.PasEBValid
    from CatHotelSpo hs
    join CatPriceSPO s on s.RecID = hs.SpoID
    where hs.CatPackID = p_CatPackId and hs.Hotel = p_Hotel
      and hs.CheckIn >= p_Beg and hs.CheckIn <= p_End
      and hs.CreateDate <= p_Now and s.PriceListNo = p_CatPackId
      and s.SaleBegDate <= p_Now and p_Now <= s.SaleEndDate
      and s.ResBegDate <= hs.CheckIn and hs.CheckIn <= s.ResEndDate
      and pg_temp.DayAllowed(s.ValDays, hs.CheckIn);
end
$$;

-- Fills XXX: one row per candidate and occupancy (fewer than 10 adults), with its label, child
-- rule, kick-back rule, child extras, base price, early-booking base and percentages, and the values of its special offers (p_HasRoom,
-- p_HasAccom, p_EBFlightValid and p_EBHotelValid as TourIndexOffers found them). The rules that
-- can apply (EBTbl, YYY, PLSPOHotel) are looked up once per line, the hotel offers once per
-- occupancy.
create or replace function pg_temp.TourIndexPriceRows(
  p_Hotel text, p_Today timestamp, p_Market text, p_HotelCountry integer, p_HotelCity integer,
  p_AdlCap text, p_ChdCap text, p_HasRoom boolean, p_HasAccom boolean,
  p_EBFlightValid smallint, p_EBHotelValid smallint)
returns void
language plpgsql volatile as $$
begin
  insert into pg_temp.XXX (
    UKey, PriceListNo, Package, ARecNo, PRecNo, HAPRecID,
    Hotel, Room, Accom, Board, Adl, CheckIn, Night, Cur,
    SaleAdl, SaleExtBed1, SaleExtBed2, SaleChdG1, SaleChdG2, SaleChdG3, SaleChdG4,
    C1A1, C1A2, C2A1, C2A2, C3A1, C3A2, C4A1, C4A2,
    HAdult, C1, C2, C3, C4,
    Market, PasEBValid, PLSpoExists, FlightClass,
    SaleBegDate, SaleEndDate, ResBegDate, ResEndDate, PLDepFlight,
    HotCat, HotelCountry, HotelCity, HotChdPrice,
    SalePrice, OldSalePrice, Accomodation, EBAmount,
    PasEBPer, PasEBPer2, PEB_RecID, PEB_CinAccom, PEB_ResEndDate,
    SpoPer, SpoAdlVal, SpoExtB1Val, SpoExtB2Val,
    SpoChdGrp1Val, SpoChdGrp2Val, SpoChdGrp3Val, SpoChdGrp4Val, SpoFlightTot, SpoHotelTot,
    PasEBValidFlight, PasEBValidHotel, EBFlightValid, EBHotelValid,
    HKB_Exists, HKB_PriceType, HKB_CalcType, HKB_AdlPrice, HKB_SupPer, HKB_EBOpt, HKB_Cur,
    HKB_Amount, HotSaleAdl, HotSaleExtBed1, HotSaleExtBed2)
  with KBDays as materialized (
    -- The hotel offers that can be a line's kick-back rule, for each check-in of the lines.
    select d.CheckIn, k.*
    from (select distinct c.CheckIn from pg_temp.CandTbl c) d
    cross join lateral pg_temp.KickBackDays(p_Hotel, p_Market, p_Today, d.CheckIn) k
  ),
  KickBack as materialized (
    -- The kick-back rule of each candidate.
    select distinct on (c.RecID) c.RecID as CandID, k.PriceType, k.CalcType, k.AdlPrice,
           k.SupPer, k.EBOpt, k.Cur
    from pg_temp.CandTbl c
    join KBDays k
      on k.CheckIn = c.CheckIn and k.NetRoom = c.Room and k.NetAccom = c.Accom
     and k.NetBoard = c.Board
    where pg_temp.KickBackFits(k.MinDay, k.MaxDay, k.Room, k.Board, c.Night, c.Room, c.Board)
    order by c.RecID, k.Room collate "C" desc nulls last, k.Board collate "C" desc nulls last,
             k.CrtDate desc nulls last, k.RecID
  ),
  EBDays as materialized (
    -- The early-booking lines that hold each check-in of the lines and its week day.
    select d.CheckIn, e.*
    from (select distinct c.CheckIn from pg_temp.CandTbl c) d
    join pg_temp.EBTbl e on e.ResBegDate <= d.CheckIn and d.CheckIn <= e.ResEndDate
    where pg_temp.DayAllowed(e.DoW, d.CheckIn)
  ),
  EBFirst as materialized (
    -- The first rule line of the room and board (an empty code matches any) that holds the
    -- line's check-in, stay and week day; it counts when its percentage is not 0. It carries
    -- what the second line's choice reads of the candidate.
    select distinct on (c.RecID) c.RecID as CandID, e.LineID, e.PasEBPer, e.CinAccom,
           c.CheckIn, c.Night, c.Room, c.Board, c.PasEBValid,
           c.CheckIn + (c.Night - 1) * interval '1 day' as LastNight,
           case when e.CinAccom = 0 then c.CheckIn + (c.Night - 1) * interval '1 day'
                else least(e.ResEndDate, c.CheckIn + (c.Night - 1) * interval '1 day') end
             as ResEnd
    from pg_temp.CandTbl c
    join EBDays e on e.CheckIn = c.CheckIn
    where (coalesce(e.Room, '') = '' or e.Room = c.Room)
      and (coalesce(e.Board, '') = '' or e.Board = c.Board)
      and c.Night between coalesce(e.MinDay, 0) and coalesce(e.MaxDay, 999)
    order by c.RecID, e.ChoiceNo
  ),
  EB2Days as materialized (
    -- The lines that cover only the nights up to their ResEndDate and hold a day that follows
    -- the end of a first line.
    select d.Day, e.*
    from (select distinct f.ResEnd + interval '1 day' as Day from EBFirst f
          where f.PasEBPer <> 0 and f.CinAccom = 1 and f.ResEnd < f.LastNight) d
    join pg_temp.EBTbl e on e.CinAccom = 1 and e.ResBegDate <= d.Day and d.Day <= e.ResEndDate
  ),
  EBSecond as materialized (
    -- For a first line that covers only the nights up to its ResEndDate, inside the stay: the
    -- first other such line that starts on the following day.
    select distinct on (f.CandID) f.CandID, e.PasEBPer
    from EBFirst f
    join EB2Days e on e.Day = f.ResEnd + interval '1 day' and e.LineID <> f.LineID
    where f.PasEBPer <> 0 and f.PasEBValid = 'Y' and f.CinAccom = 1 and f.ResEnd < f.LastNight
      and (coalesce(e.Room, '') = '' or e.Room = f.Room)
      and (coalesce(e.Board, '') = '' or e.Board = f.Board)
      and f.Night between coalesce(e.MinDay, 0) and coalesce(e.MaxDay, 999)
      and pg_temp.DayAllowed(e.DoW, f.CheckIn)
    order by f.CandID, e.ChoiceNo
  ),
  HotelOffer as materialized (
    -- The first hotel offer computed for the row's line and occupancy.
    select distinct on (c.RecID, hap.RecID) c.RecID as CandID, hap.RecID as HAPRecID, h.Adl,
           h.EBed1, h.EBed2, h.ChdG1, h.ChdG2, h.ChdG3, h.ChdG4, h.PasEBValid
    from pg_temp.PLSPOHotel h
    join pg_temp.CandTbl c
      on c.Hotel = h.Hotel and c.Room = h.Room and c.Accom = h.Accom and c.Board = h.Board
     and c.CheckIn = h.CheckIn and c.Night = h.Night
    join HotelAccomPax hap
      on hap.Hotel = c.Hotel and hap.Room = c.Room and hap.Accom = c.Accom
     and hap.Adult = h.Adult and coalesce(hap.ChdAgeG1, 0) = h.ChdAgeG1
     and coalesce(hap.ChdAgeG2, 0) = h.ChdAgeG2 and coalesce(hap.ChdAgeG3, 0) = h.ChdAgeG3
     and coalesce(hap.ChdAgeG4, 0) = h.ChdAgeG4
    where c.PLSpoExists = 1
    order by c.RecID, hap.RecID, h.RegDate desc nulls last,
             h.Agency collate "C" desc nulls last, h.AgencyGrp collate "C" desc nulls last,
             h.SaleResource collate "C" desc nulls last, h.ProcID desc nulls last, h.RecID
  ),
  Occupied as (
    select c.*, hap.RecID as HAPRecID, hap.Adult as HAdult,
           coalesce(hap.ChdAgeG1, 0) as K1, coalesce(hap.ChdAgeG2, 0) as K2,
           coalesce(hap.ChdAgeG3, 0) as K3, coalesce(hap.ChdAgeG4, 0) as K4,
           coalesce(c.ChdG4Age2, 0) as U4
    from pg_temp.CandTbl c
    join HotelAccomPax hap
      on hap.Hotel = c.Hotel and hap.Room = c.Room and hap.Accom = c.Accom and hap.Adult < 10
  ),
  Ruled as (
    -- The child rule of the line's rule number that fits the occupancy (0 = any count), the
    -- most specific first; its counts of group 1 leave one child out when ChdG1Out says so and
    -- the children are taken from group 4 down.
    select o.*, r.Found as RuleFound,
           coalesce(r.ChdG1PriceN1, 0) as N11, coalesce(r.ChdG1PriceN2, 0) as N12,
           coalesce(r.ChdG1PriceN3, 0) as N13, coalesce(r.ChdG1PriceN4, 0) as N14,
           coalesce(r.ChdG2PriceN1, 0) as N21, coalesce(r.ChdG2PriceN2, 0) as N22,
           coalesce(r.ChdG2PriceN3, 0) as N23, coalesce(r.ChdG2PriceN4, 0) as N24,
           coalesce(r.ChdG3PriceN1, 0) as N31, coalesce(r.ChdG3PriceN2, 0) as N32,
           coalesce(r.ChdG3PriceN3, 0) as N33, coalesce(r.ChdG3PriceN4, 0) as N34,
           coalesce(r.ChdG4PriceN1, 0) as N41, coalesce(r.ChdG4PriceN2, 0) as N42,
           coalesce(r.ChdG4PriceN3, 0) as N43, coalesce(r.ChdG4PriceN4, 0) as N44,
           coalesce(r.ChdG1Out, 'N') as G1Out
    from Occupied o
    left join lateral (
      select true as Found, c.*
      from pg_temp.ChildRule(o.PriceListNo, o.HotelChdRecNo, o.HAdult, o.K1, o.K2, o.K3, o.K4) c
    ) r on true
  ),
  Counted as (
    select u.*, g.Cnt1, g.Cnt2, g.Cnt3, g.Cnt4,
           case when u.ChdCalcSale = 0 then 1
                when u.ChdCalcSale = 1 then 1 + u.K4 + u.K3 + g.Cnt2 end as First1,
           case when u.ChdCalcSale = 0 then 1 + g.Cnt1
                when u.ChdCalcSale = 1 then 1 + u.K4 + u.K3 end as First2,
           case when u.ChdCalcSale = 0 then 1 + g.Cnt1 + g.Cnt2
                when u.ChdCalcSale = 1 then 1 + u.K4 end as First3,
           case when u.ChdCalcSale = 0 then 1 + g.Cnt1 + g.Cnt2 + g.Cnt3
                when u.ChdCalcSale = 1 then 1 end as First4
    from Ruled u
    cross join lateral (
      select u.K1 - case when u.K1 > 0 and u.ChdCalcSale <> 0 and u.G1Out <> 'N' then 1 else 0 end
               as Cnt1,
             u.K2 as Cnt2, u.K3 as Cnt3, u.K4 as Cnt4) g
  ),
  Extras as (
    -- The extra of each group: its rule prices at the positions its counted children take;
    -- none for a hotel whose ChdCalcSale is neither 0 nor 1, nor for a group with upper age 0.
    select n.*,
           case when n.ChdCalcSale not in (0, 1) or n.ChdG1Age2 = 0 then 0::numeric
                else pg_temp.ChdPositionSum(n.N11, n.N12, n.N13, n.N14, n.First1, n.Cnt1) end as X1,
           case when n.ChdCalcSale not in (0, 1) or n.ChdG2Age2 = 0 then 0::numeric
                else pg_temp.ChdPositionSum(n.N21, n.N22, n.N23, n.N24, n.First2, n.Cnt2) end as X2,
           case when n.ChdCalcSale not in (0, 1) or n.ChdG3Age2 = 0 then 0::numeric
                else pg_temp.ChdPositionSum(n.N31, n.N32, n.N33, n.N34, n.First3, n.Cnt3) end as X3,
           case when n.ChdCalcSale not in (0, 1) or n.U4 = 0 then 0::numeric
                else pg_temp.ChdPositionSum(n.N41, n.N42, n.N43, n.N44, n.First4, n.Cnt4) end as X4
    from Counted n
  ),
  Priced as (
    -- The base price; each group's child price takes its share of the extra (per child,
    -- stored with two places) and then holds the group's total.
    select e.*,
           round(case when e.HAdult < e.Adl then e.HAdult else e.Adl end * e.SaleAdl
                 + case when e.HAdult - e.Adl >= 1 then dbo.IfZero(e.SaleExtBed1, e.SaleAdl) else 0 end
                 + case when e.HAdult - e.Adl >= 2 then dbo.IfZero(e.SaleExtBed2, e.SaleAdl) else 0 end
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
         q.ChdG3Age1, q.ChdG3Age2, coalesce(q.ChdG4Age1, 0), q.U4,
         q.HAdult, q.K1, q.K2, q.K3, q.K4,
         q.Market, q.PasEBValid, q.PLSpoExists, q.FlightClass,
         q.SaleBegDate, q.SaleEndDate, q.ResBegDate, q.ResEndDate, q.PLDepFlight,
         q.HotCat, p_HotelCountry, p_HotelCity, q.HotChd,
         q.Base, q.Base,
         -- The occupancy label: "2 Adl+1 Chd(2.00-11.99)"; a group without a lower age shows
         -- 0.00.
         pg_temp.OccupancyLabel(q.HAdult, q.K1, q.K2, q.K3, q.K4, q.ChdG1Age1, q.ChdG1Age2,
                                q.ChdG2Age1, q.ChdG2Age2, q.ChdG3Age1, q.ChdG3Age2,
                                q.ChdG4Age1, q.ChdG4Age2, p_AdlCap, p_ChdCap),
         -- The early-booking base, whole units (stored as the integer part). Asked of the back
         -- office only for a row with a percentage: on any other row it changes nothing (the
         -- offers, the kick-back and the discount use it only with a percentage).
         case when q.PasEBValid = 'Y' and e1.PasEBPer <> 0 then
           trunc(dbo.ufn_GetEBAmountPL(q.PriceListNo, q.ARecNo, q.PRecNo, q.HAPRecID, q.Adl,
                                       q.ChdG1Age1, q.ChdG1Age2, q.ChdG2Age1, q.ChdG2Age2,
                                       q.ChdG3Age1, q.ChdG3Age2, q.ChdG4Age1, q.ChdG4Age2,
                                       q.HotelChdRecNo, q.ChdCalcSale, q.HAdult,
                                       q.K1, q.K2, q.K3, q.K4, 0, '', q.HotChd))
         else 0 end,
         -- The percentages: the first line's when it counts, with the last night it covers;
         -- the second line's for the nights after it.
         case when e1.PasEBPer <> 0 and q.PasEBValid = 'Y' then e1.PasEBPer else 0 end,
         case when e1.PasEBPer <> 0 and q.PasEBValid = 'Y' and e2.PasEBPer <> 0 then e2.PasEBPer
              else 0 end,
         case when e1.PasEBPer <> 0 and q.PasEBValid = 'Y' then e1.LineID else 0 end,
         case when e1.PasEBPer <> 0 and q.PasEBValid = 'Y' then e1.CinAccom else 0 end,
         case when e1.PasEBPer <> 0 and q.PasEBValid = 'Y' then e1.ResEnd end,
         -- The package offer of the row's key (none without a departure flight) and the
         -- hotel offer of its occupancy.
         coalesce(y.SpoPer, 0),
         coalesce(y.AdlVal, 0) + coalesce(ho.Adl, 0),
         coalesce(y.ExtB1Val, 0) + coalesce(ho.EBed1, 0),
         coalesce(y.ExtB2Val, 0) + coalesce(ho.EBed2, 0),
         coalesce(y.ChdGrp1Val, 0) + coalesce(ho.ChdG1, 0) / case when q.K1 > 0 then q.K1 else 1 end,
         coalesce(y.ChdGrp2Val, 0) + coalesce(ho.ChdG2, 0) / case when q.K2 > 0 then q.K2 else 1 end,
         coalesce(y.ChdGrp3Val, 0) + coalesce(ho.ChdG3, 0) / case when q.K3 > 0 then q.K3 else 1 end,
         coalesce(y.ChdGrp4Val, 0) + coalesce(ho.ChdG4, 0) / case when q.K4 > 0 then q.K4 else 1 end,
         case when y.Found then
           y.AdlVal * q.Adl
           + case when q.HAdult - q.Adl >= 1 then y.ExtB1Val else 0 end
           + case when q.HAdult - q.Adl >= 2 then y.ExtB2Val else 0 end
           + case when q.K1 > 0 then y.ChdGrp1Val * q.K1 else 0 end
           + case when q.K2 > 0 then y.ChdGrp2Val * q.K2 else 0 end
           + case when q.K3 > 0 then y.ChdGrp3Val * q.K3 else 0 end
           + case when q.K4 > 0 then y.ChdGrp4Val * q.K4 else 0 end
         else 0 end,
         case when ho.CandID is not null then
           coalesce(ho.Adl, 0) * q.Adl
           + case when q.HAdult - q.Adl >= 1 then coalesce(ho.EBed1, 0) else 0 end
           + case when q.HAdult - q.Adl >= 2 then coalesce(ho.EBed2, 0) else 0 end
           + case when q.K1 > 0 then coalesce(ho.ChdG1, 0) else 0 end
           + case when q.K2 > 0 then coalesce(ho.ChdG2, 0) else 0 end
           + case when q.K3 > 0 then coalesce(ho.ChdG3, 0) else 0 end
           + case when q.K4 > 0 then coalesce(ho.ChdG4, 0) else 0 end
         else 0 end,
         coalesce(y.PasEBValidFlight, 1), coalesce(ho.PasEBValid, 1),
         case when y.CheckIn is not null then p_EBFlightValid else 1 end,
         case when y.CheckIn is not null then p_EBHotelValid else 1 end,
         case when kb.CandID is null then 0 else 1 end, kb.PriceType, kb.CalcType, kb.AdlPrice,
         kb.SupPer, kb.EBOpt, kb.Cur, 0,
         q.HotSaleAdl, q.HotSaleExtBed1, q.HotSaleExtBed2
  from Priced q
  left join KickBack kb on kb.CandID = q.RecID
  left join EBFirst e1 on e1.CandID = q.RecID
  left join EBSecond e2 on e2.CandID = q.RecID
  left join pg_temp.YYY y
    on y.CheckIn = q.CheckIn and y.Night = q.Night and y.PLDepFlight = q.PLDepFlight
   and y.Room = case when p_HasRoom then q.Room else '' end
   and y.Accom = case when p_HasAccom then q.Accom else '' end
  left join HotelOffer ho on ho.CandID = q.RecID and ho.HAPRecID = q.HAPRecID;
end
$$;

-- The kick-back rates of the rows of XXX (rates of the day p_Now), once per currency pair and
-- market of the rows with a rule.
create or replace function pg_temp.TourIndexRates(p_Now timestamp) returns void
language plpgsql volatile as $$
begin
  insert into pg_temp.HKBRateTbl
  select d.HKB_Cur, d.Cur, d.Market, dbo.ufn_Exchange(p_Now, d.HKB_Cur, d.Cur, 1, 1, d.Market)
  from (select distinct HKB_Cur, Cur, Market from pg_temp.XXX where HKB_Exists = 1) d;
end
$$;

-- The document of the rows of XXX with the special offers, the kick-back (rates in HKBRateTbl)
-- and the early-booking discount applied: References (the package's departure city p_DepCity
-- and arrival city p_ArrCity with their countries, the hotel's city and country, names in market
-- p_Market), then the price rows; free of the characters that XML 1.0 forbids. HasEB is 1 when
-- a price carries an early-booking percentage.
create or replace function pg_temp.TourIndexDocument(
  p_Market text, p_HotelCountry integer, p_HotelCity integer, p_DepCity integer,
  p_ArrCity integer, p_DepCountry integer, p_ArrCountry integer,
  out Doc text, out HasEB smallint)
language plpgsql volatile as $$
declare
  v_Doc text;
  v_HasEB boolean;
begin
  -- The document: References, then the price rows as PriceList / Hotel / Room / Date /
  -- Price, a level's element starting where a value of it or of a level above changes from
  -- the previous row in price order.
  with Codes as materialized (
    select distinct x.Hotel, x.HotelCountry, x.HotelCity, x.HotCat, x.Room, x.Accom, x.Board
    from pg_temp.XXX x
  ),
  Ordered as (
    select x.UKey, x.Accomodation, r.SalePrice, r.PasEBPer, x.PriceListNo, x.Package, x.FlightClass,
           x.SaleBegDate, x.SaleEndDate, x.ResBegDate, x.ResEndDate, x.Cur, x.Hotel,
           x.HotelCountry, x.HotelCity, x.Room, x.Accom, x.Board, x.C1A1, x.C1A2, x.C2A1,
           x.C2A2, x.C3A1, x.C3A2, x.C4A1, x.C4A2, x.CheckIn, x.Night,
           row(x.PriceListNo, x.Package, x.FlightClass, x.SaleBegDate, x.SaleEndDate,
               x.ResBegDate, x.ResEndDate, x.Cur) as ListKey,
           row(x.Hotel, x.HotelCountry, x.HotelCity) as HotelKey,
           row(x.Room, x.Accom, x.Board, x.C1A1, x.C1A2, x.C2A1, x.C2A2, x.C3A1, x.C3A2, x.C4A1,
               x.C4A2) as RoomKey,
           row(x.CheckIn, x.Night) as DateKey,
           row_number() over (order by x.Hotel collate "C", x.Room collate "C",
                                       x.Accom collate "C", x.Board collate "C", x.CheckIn,
                                       x.Night, x.HAdult, x.C4, x.C3, x.C2, x.C1, x.ARecNo,
                                       x.PRecNo, x.HAPRecID) as n
    from pg_temp.XXX x
    cross join lateral
        -- The price and the early-booking percentage after the rules, in this order:
        --   offers: on a row of a package with offers one of whose values is not 0, the
        --     percentage (on the adult price and each price that is not 0), then the amounts
        --     (unless a percentage applied without a hotel offer), each with two places; then
        --     the offer price and what early booking applies to with the offer;
        --   kick-back: a rule that excludes early booking is dropped on a row with a
        --     percentage; the amount comes off the price and off the early-booking base (a row
        --     without a rate gets none);
        --   the early-booking discount by nights: the nights up to PEB_ResEndDate at the first
        --     percentage, the rest at the second; a stay of 0 nights keeps its price.
        -- A row that none of these changes keeps the price it was filled with. Computed here,
        -- where the document reads the rows, instead of written back into XXX.
        (select case when k.EBAmount > 0 and o.PasEBPer <> 0 and x.Night <> 0 then
                  -- One division over the summed shares, so that an exact half cent stays
                  -- exact until the price has two places.
                  k.Price
                  - (k.EBAmount * o.PasEBPer * ((x.PEB_ResEndDate::date - x.CheckIn::date) + 1)
                     + k.EBAmount * x.PasEBPer2
                       * ((x.CheckIn + (x.Night - 1) * interval '1 day')::date
                          - x.PEB_ResEndDate::date))
                    / (x.Night * 100)
                else k.Price end::numeric(18,2) as SalePrice,
                o.PasEBPer
         from (
           -- Offers.
           select case when not v.Active then x.SaleAdl
                       when v.Amounts then pg_temp.OfferPct(x.SaleAdl, x.SpoPer) + x.SpoAdlVal
                       else pg_temp.OfferPct(x.SaleAdl, x.SpoPer) end as Adl,
                  pg_temp.OfferPrice(x.SaleExtBed1, x.SpoPer, x.SpoExtB1Val, v.Mode) as Ext1,
                  pg_temp.OfferPrice(x.SaleExtBed2, x.SpoPer, x.SpoExtB2Val, v.Mode) as Ext2,
                  pg_temp.OfferPrice(x.SaleChdG1, x.SpoPer, x.SpoChdGrp1Val, v.Mode) as Chd1,
                  pg_temp.OfferPrice(x.SaleChdG2, x.SpoPer, x.SpoChdGrp2Val, v.Mode) as Chd2,
                  pg_temp.OfferPrice(x.SaleChdG3, x.SpoPer, x.SpoChdGrp3Val, v.Mode) as Chd3,
                  pg_temp.OfferPrice(x.SaleChdG4, x.SpoPer, x.SpoChdGrp4Val, v.Mode) as Chd4,
                  v.Active,
                  case when not v.Active then x.PLSpoExists
                       when x.SpoPer <> 0 or x.SpoAdlVal <> 0
                            or (x.HAdult - x.Adl >= 1 and x.SpoExtB1Val <> 0)
                            or (x.HAdult - x.Adl >= 2 and x.SpoExtB2Val <> 0)
                            or (x.C1 > 0 and x.SpoChdGrp1Val <> 0) or (x.C2 > 0 and x.SpoChdGrp2Val <> 0)
                            or (x.C3 > 0 and x.SpoChdGrp3Val <> 0) or (x.C4 > 0 and x.SpoChdGrp4Val <> 0)
                       then 1 else 0 end as PLSpoExists,
                  case when not v.Active then x.EBAmount
                       else trunc(case when x.SpoPer = 0
                                    then (x.EBAmount + x.SpoFlightTot * x.EBFlightValid
                                          + x.SpoHotelTot * x.EBHotelValid)
                                         * x.PasEBValidFlight * x.PasEBValidHotel
                                    else (x.EBAmount + x.EBAmount * x.SpoPer * x.EBFlightValid / 100
                                          + x.SpoHotelTot * x.EBHotelValid)
                                         * x.PasEBValidFlight * x.PasEBValidHotel end) end
                    as EBAmount,
                  case when not v.Active then x.PasEBPer
                       else x.PasEBPer * x.PasEBValidFlight * x.PasEBValidHotel end as PasEBPer
           from (select a.Active, a.Amounts,
                        case when not a.Active then 0 when a.Amounts then 2 else 1 end as Mode
                 from (select x.PLSpoExists = 1
                              and (coalesce(x.SpoPer, 0) <> 0 or coalesce(x.SpoAdlVal, 0) <> 0
                                   or coalesce(x.SpoExtB1Val, 0) <> 0
                                   or coalesce(x.SpoExtB2Val, 0) <> 0
                                   or coalesce(x.SpoChdGrp1Val, 0) <> 0
                                   or coalesce(x.SpoChdGrp2Val, 0) <> 0
                                   or coalesce(x.SpoChdGrp3Val, 0) <> 0
                                   or coalesce(x.SpoChdGrp4Val, 0) <> 0) as Active,
                              x.SpoPer = 0 or x.SpoHotelTot <> 0 as Amounts) a
                 -- Kept apart, so that the offer prices read Mode as a value.
                 offset 0) v
         ) o
         cross join lateral (
           select case when o.Active then
                    round(case when x.HAdult < x.Adl then x.HAdult else x.Adl end * o.Adl
                          + case when x.HAdult - x.Adl >= 1 then o.Ext1 else 0 end
                          + case when x.HAdult - x.Adl >= 2 then o.Ext2 else 0 end
                          + case when x.C1 > 0 then o.Chd1 else 0 end
                          + case when x.C2 > 0 then o.Chd2 else 0 end
                          + case when x.C3 > 0 then o.Chd3 else 0 end
                          + case when x.C4 > 0 then o.Chd4 else 0 end, 2)
                  else x.SalePrice end as Price
           offset 0) op
         cross join lateral (
           -- Kick-back.
           select d.Dropped, a.Amount, op.Price - a.Amount as Price,
                  case when x.HKB_Exists = 0 or d.Dropped then o.EBAmount
                       when o.EBAmount > 0 then trunc(o.EBAmount - a.Amount) else 0 end as EBAmount
           from (select x.HKB_Exists = 1 and o.PasEBPer > 0 and x.HKB_EBOpt = 1 as Dropped) d
           cross join lateral (
             select case when x.HKB_Exists = 0 or d.Dropped then 0::numeric
                         else round(coalesce(dbo.Calc_HotKickBack_PS(
                                x.HotSaleAdl, x.HotSaleExtBed1, x.HotSaleExtBed2,
                                x.HKB_PriceType, x.HKB_CalcType,
                                x.HKB_AdlPrice
                                  * (select r.Rate from pg_temp.HKBRateTbl r
                                     where r.HKB_Cur is not distinct from x.HKB_Cur
                                       and r.Cur is not distinct from x.Cur
                                       and r.Market is not distinct from x.Market),
                                x.HKB_SupPer, x.HKB_Cur, x.Night, x.Adl,
                                case when x.HAdult - x.Adl >= 1 then 1 else 0 end,
                                case when x.HAdult - x.Adl >= 2 then 1 else 0 end,
                                x.PriceListNo, x.PRecNo, x.HotChdPrice, x.Cur, '',
                                x.SpoHotelTot), 0), 2) end as Amount
             offset 0) a
         ) k) r
  ),
  Marked as (
    -- A level starts where its key or a key above differs from the previous row's (on the
    -- first row, every level): one comparison of the key's values, NULL equal to NULL.
    select o.*,
           o.ListKey is distinct from lag(o.ListKey) over w as NewList,
           o.HotelKey is distinct from lag(o.HotelKey) over w as NewHotel,
           o.RoomKey is distinct from lag(o.RoomKey) over w as NewRoom,
           o.DateKey is distinct from lag(o.DateKey) over w as NewDate
    from Ordered o
    window w as (order by o.n)
  ),
  Tagged as (
    -- Where each level's element ends: before the next row that starts it or a level above,
    -- or after the last row.
    select m.*,
           lead(m.NewList, 1, true) over w as EndList,
           lead(m.NewList or m.NewHotel, 1, true) over w as EndHotel,
           lead(m.NewList or m.NewHotel or m.NewRoom, 1, true) over w as EndRoom,
           lead(m.NewList or m.NewHotel or m.NewRoom or m.NewDate, 1, true) over w as EndDate
    from Marked m
    window w as (order by m.n)
  ),
  PriceListText as (
    -- One pass in price order: each row writes the start tags of the levels that start at it
    -- (a level above starts those below), its Price element, and the end tags of the levels
    -- that end after it. Start tags come from xmlelement with the level's attributes. The
    -- levels are large, so the text is joined with string_agg: PostgreSQL's xmlagg copies what
    -- it has gathered for every element it adds.
    select string_agg(
             pg_temp.LevelText(
               t.NewList, t.NewHotel, t.NewRoom, t.NewDate,
               t.EndList, t.EndHotel, t.EndRoom, t.EndDate,
               xmlelement(name "PriceList",
                 xmlattributes(t.PriceListNo as "PLNo", t.Package as "Package",
                               t.FlightClass as "FClass", t.SaleBegDate as "SaleBegDate",
                               t.SaleEndDate as "SaleEndDate", t.ResBegDate as "ResBegDate",
                               t.ResEndDate as "ResEndDate", t.Cur as "Cur")),
               t.Hotel, t.HotelCountry, t.HotelCity,
               xmlelement(name "Room",
                 xmlattributes(t.Room as "Room", t.Accom as "Accom", t.Board as "Board",
                               t.C1A1 as "C1A1", t.C1A2 as "C1A2", t.C2A1 as "C2A1",
                               t.C2A2 as "C2A2", t.C3A1 as "C3A1", t.C3A2 as "C3A2",
                               t.C4A1 as "C4A1", t.C4A2 as "C4A2")),
               xmlelement(name "Date", xmlattributes(t.CheckIn as "CheckIn", t.Night as "Night")),
               xmlelement(name "Price", xmlattributes(t.UKey as "UKey", t.Accomodation as "Place",
                                                      t.SalePrice as "Price"))),
             '' order by t.n) as Body,
           bool_or(t.PasEBPer > 0) as HasEB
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
         || '</PriceLists>',
         (select p.HasEB from PriceListText p)
    into v_Doc, v_HasEB;
  Doc := pg_temp.XmlSafe(v_Doc);
  HasEB := case when v_HasEB then 1 else 0 end;
end
$$;

-- Prices every room, accommodation, board, check-in, stay and occupancy of hotel p_Hotel in
-- package p_CatPackId and returns the document (NULL when nothing is priced) and hasEB (1 when a
-- price carries an early-booking percentage). p_hasEB is the caller's in-out value; it is reset
-- here.
create or replace function pg_temp.TourIndexQry(
  p_CatPackId integer, p_Hotel text, p_MinCheckIn timestamp, p_MaxCheckIn timestamp,
  p_WithEB integer, p_LatestEB integer, p_hasEB integer)
returns table (doc text, "hasEB" smallint)
language plpgsql volatile
-- Each statement here is planned for one call; with a large price table its costs would make
-- the planner compile expressions, which takes longer than it saves.
set jit = off
-- Sorting and hashing the price table in memory.
set work_mem = '64MB'
as $$
declare
  v_Now timestamp := pg_temp.HbNow();
  v_Today timestamp := dbo.DateOnly(pg_temp.HbNow());
  v_Max timestamp;
  v_Beg timestamp;
  v_End timestamp;
  v_hasEB smallint := 0;
  v_Market varchar(10);
  v_Operator varchar(10);
  v_HolPack varchar(10);
  v_PLSpoExists smallint;
  v_DepCity integer;
  v_ArrCity integer;
  v_MaxAdl integer;
  v_MaxChd integer;
  v_MaxNight integer;
  v_AdlCap text;
  v_ChdCap text;
  v_HotelCity integer;
  v_HotelCountry integer;
  v_HasRoom boolean := false;
  v_HasAccom boolean := false;
  v_EBFlightValid smallint := 1;
  v_EBHotelValid smallint := 1;
  v_Lines integer;
  v_Analyze boolean;
begin
  -- The flights of the package must have been built on this connection; without them the call
  -- fails before it changes anything.
  perform 1 from pg_temp.Flights limit 1;

  -- The window: a MaxCheckIn before today (or none) means every check-in of the next ten years;
  -- one that ends today is that window.
  v_Max := coalesce(p_MaxCheckIn, v_Now - interval '10 years');
  if v_Max::date < v_Today::date then
    v_Beg := v_Now - interval '10 years';
    v_End := v_Now + interval '10 years';
  else
    v_Beg := p_MinCheckIn;
    v_End := v_Max;
  end if;

  -- The package, the market's limits and captions.
  select P.Market, P.Operator, P.HolPack, P.PLSpoExists, P.DepCity, P.ArrCity
    into v_Market, v_Operator, v_HolPack, v_PLSpoExists, v_DepCity, v_ArrCity
  from CatalogPack P where P.RecID = p_CatPackId;
  select s.HbQM_XMLMaxAdl, s.HbQM_XMLMaxChd, s.HbQM_XMLMaxNight
    into v_MaxAdl, v_MaxChd, v_MaxNight
  from ParamSystem s where s.Market = v_Market;
  select pr.PLAdlCap, pr.PLChdCap into v_AdlCap, v_ChdCap
  from ParamPrice pr where pr.Market = v_Market;
  v_AdlCap := coalesce(v_AdlCap, 'Adl');
  v_ChdCap := coalesce(v_ChdCap, 'Chd');

  perform pg_temp.TourIndexTables();
  v_Lines := pg_temp.TourIndexCandidates(p_CatPackId, p_Hotel, v_Today, v_Beg, v_End, v_MaxAdl,
                                         v_MaxChd, v_MaxNight);
  if v_Lines = 0 then
    -- Nothing to price: the style-5 period row of exactly this window goes, no document.
    delete from CatXMLExpDet d
    where d.CatPackID = p_CatPackId and d.Hotel = p_Hotel and d.StyleNo = 5
      and d.CheckIn1 = v_Beg and d.CheckIn2 = v_End;
    return query select null::text, v_hasEB;
    return;
  end if;

  -- Statistics only where they can change a plan: small calls keep the plans the session has
  -- (ANALYZE makes every statement that reads the table plan again), large ones without them
  -- get plans that cost several times as much. The statistics stay with the session's tables
  -- (the planner scales their row counts by the tables' current size), so they are taken again
  -- only when the lines reach another size class (a factor of four) than at the last ANALYZE;
  -- the session setting hbxmlexport.tourindex_stats keeps that class, and rolls back with it.
  -- Of the candidates, the columns that the look-ups join on (all columns would cost more than
  -- the look-ups).
  v_Analyze := v_Lines >= 100
               and coalesce(current_setting('hbxmlexport.tourindex_stats', true), '')
                   <> floor(log(4, v_Lines))::text;
  if v_Analyze then
    perform set_config('hbxmlexport.tourindex_stats', floor(log(4, v_Lines))::text, false);
    analyze pg_temp.CandTbl (RecID, Hotel, Room, Accom, Board, CheckIn, Night, PLDepFlight,
                             PLSpoExists);
  end if;
  select h.Location, pg_temp.Country(h.Location) into v_HotelCity, v_HotelCountry
  from Hotel h where h.Code = p_Hotel order by h.RecID limit 1;

  if p_WithEB = 1 then
    perform pg_temp.TourIndexEarlyBooking(p_Hotel, v_Today, p_LatestEB, v_Market, v_Operator,
                                          v_HolPack);
  end if;
  if v_PLSpoExists = 1 then
    select o.HasRoom, o.HasAccom, o.EBFlightValid, o.EBHotelValid
      into v_HasRoom, v_HasAccom, v_EBFlightValid, v_EBHotelValid
    from pg_temp.TourIndexOffers(p_CatPackId, p_Hotel, v_Now, v_Beg, v_End, v_HolPack) o;
  end if;
  if v_Analyze then
    analyze pg_temp.EBTbl;
    analyze pg_temp.YYY;
    analyze pg_temp.PLSPOHotel;
  end if;
  perform pg_temp.TourIndexPriceRows(p_Hotel, v_Today, v_Market, v_HotelCountry, v_HotelCity,
                                     v_AdlCap, v_ChdCap, v_HasRoom, v_HasAccom,
                                     v_EBFlightValid, v_EBHotelValid);
  if v_Analyze then
    analyze pg_temp.XXX (HKB_Exists, PLSpoExists, PasEBPer, EBAmount);
  end if;
  perform pg_temp.TourIndexRates(v_Now);

  return query select d.Doc, d.HasEB
               from pg_temp.TourIndexDocument(v_Market, v_HotelCountry, v_HotelCity, v_DepCity,
                                              v_ArrCity, pg_temp.Country(v_DepCity),
                                              pg_temp.Country(v_ArrCity)) d;
end
$$;
