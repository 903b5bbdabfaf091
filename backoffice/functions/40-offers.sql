-- Special-offer functions of the back office used by the group price-list templates. Each is one
-- select, so that PostgreSQL can inline it into the statement that calls it.

-- The package offer for one key of a price list: the values of the best offer (latest RegDate,
-- then highest RecID) of package p_PriceListNo or of every package of its holiday package
-- (PriceListNo 0), on sale at p_SaleDate, sold through no agency, whose reservation range, week
-- days and value row fit the check-in, whose value row fits the nights, room and accommodation
-- (an empty room or accommodation fits all), whose hotel condition (if any) names the hotel, its
-- city and category or leaves them open, and whose flight condition (if any) names the departure
-- flight p_DepFlight or none. FlightTot is always 0; PEBValidForFlight is the offer's PasEBValid.
-- No offer: no row. The board, option, return flight and client arguments are part of the back
-- office's interface and change nothing here.
create or replace function dbo.PLSpoValsForFlight(
  p_PriceListNo integer, p_SaleDate timestamp, p_CheckIn timestamp, p_Night integer,
  p_Hotel text, p_Room text, p_Accom text, p_Board text, p_HotelCity integer, p_HotCat text,
  p_Option integer, p_DepFlight text, p_RetFlight text, p_ClientID text)
returns table (SpoPer numeric, AdlVal numeric, ExtB1Val numeric, ExtB2Val numeric,
               ChdGrp1Val numeric, ChdGrp2Val numeric, ChdGrp3Val numeric, ChdGrp4Val numeric,
               FlightTot numeric, PEBValidForFlight smallint)
language sql stable as $$
  select coalesce(v.SpoPer, 0), coalesce(v.AdlVal, 0), coalesce(v.ExtB1Val, 0),
         coalesce(v.ExtB2Val, 0), coalesce(v.ChdGrp1Val, 0), coalesce(v.ChdGrp2Val, 0),
         coalesce(v.ChdGrp3Val, 0), coalesce(v.ChdGrp4Val, 0), 0::numeric, s.PasEBValid
  from CatalogPack cp
  join CatPriceSPO s
    on s.HolPack = cp.HolPack and (s.PriceListNo = cp.RecID or s.PriceListNo = 0)
  join CatPriceSPOVal v on v.SpoID = s.RecID
  where cp.RecID = p_PriceListNo
    and s.SaleBegDate <= p_SaleDate and p_SaleDate <= s.SaleEndDate
    and s.ResBegDate <= p_CheckIn and p_CheckIn <= s.ResEndDate
    and pg_catalog.substr(s.ValDays, extract(isodow from p_CheckIn)::int, 1) = '1'
    and coalesce(s.Agency, '') = '' and coalesce(s.AgencyGrp, '') = ''
    and v.CheckIn1 <= p_CheckIn and p_CheckIn <= v.CheckIn2
    and p_Night between coalesce(v.MinNight, 0) and coalesce(v.MaxNight, 999)
    and (coalesce(v.Room, '') = '' or v.Room = p_Room)
    and (coalesce(v.Accom, '') = '' or v.Accom = p_Accom)
    and not exists (
      select 1 from CatPriceSPOSer hc
      where hc.SpoID = s.RecID and hc.SpoValID = v.RecID and hc.ST = 0
        and not ((coalesce(hc.Service, '') = '' or hc.Service = p_Hotel)
                 and (hc.HotLocation is null or hc.HotLocation = p_HotelCity)
                 and (coalesce(hc.HotCat, '') = '' or hc.HotCat = p_HotCat)))
    and not exists (
      select 1 from CatPriceSPOSer fc
      where fc.SpoID = s.RecID and fc.SpoValID = v.RecID and fc.ST = 1
        and coalesce(fc.Service, '') <> '' and fc.Service is distinct from p_DepFlight)
  order by s.RegDate desc nulls last, s.RecID desc, v.RecID desc
  limit 1
$$;

-- The hotel offers of one occupancy (p_HAdult adults, p_Chd1..p_Chd4 children by age group) of a
-- price line: with p_Mode 2 the sums of the CatHotelSpo rows of package p_PriceListNo for that
-- hotel, room, accommodation, board, check-in, nights and occupancy, computed by p_SaleDate, whose
-- offer is on sale then: the per-bed values, the group totals, HotelTot (the adult value for each
-- of the p_Adl base beds, the extra beds the occupancy uses and the groups it has children in),
-- SpoPer 0 and PEBValidForHotel 0 when any of the offers excludes early booking. No such row, or
-- another mode: no row. The city, category, option, flight and client arguments are part of the
-- back office's interface and change nothing here.
create or replace function dbo.PLSpoVals(
  p_Mode integer, p_PriceListNo integer, p_SaleDate timestamp, p_CheckIn timestamp,
  p_Night integer, p_Hotel text, p_Room text, p_Accom text, p_Board text, p_Adl integer,
  p_HAdult integer, p_Chd1 integer, p_Chd2 integer, p_Chd3 integer, p_Chd4 integer,
  p_HotelCity integer, p_HotCat text, p_Option integer, p_DepFlight text, p_RetFlight text,
  p_ClientID text)
returns table (SpoPer numeric, AdlVal numeric, ExtB1Val numeric, ExtB2Val numeric,
               ChdGrp1Val numeric, ChdGrp2Val numeric, ChdGrp3Val numeric, ChdGrp4Val numeric,
               HotelTot numeric, PEBValidForHotel smallint)
language sql stable as $$
  select 0::numeric, sum(coalesce(h.Adl, 0)), sum(coalesce(h.EBed1, 0)),
         sum(coalesce(h.EBed2, 0)), sum(coalesce(h.ChdG1, 0)), sum(coalesce(h.ChdG2, 0)),
         sum(coalesce(h.ChdG3, 0)), sum(coalesce(h.ChdG4, 0)),
         sum(coalesce(h.Adl, 0) * p_Adl
             + case when p_HAdult - p_Adl >= 1 then coalesce(h.EBed1, 0) else 0 end
             + case when p_HAdult - p_Adl >= 2 then coalesce(h.EBed2, 0) else 0 end
             + case when p_Chd1 > 0 then coalesce(h.ChdG1, 0) else 0 end
             + case when p_Chd2 > 0 then coalesce(h.ChdG2, 0) else 0 end
             + case when p_Chd3 > 0 then coalesce(h.ChdG3, 0) else 0 end
             + case when p_Chd4 > 0 then coalesce(h.ChdG4, 0) else 0 end),
         min(s.PasEBValid)
  from CatHotelSpo h
  join CatPriceSPO s on s.RecID = h.SpoID
  where p_Mode = 2
    and h.CatPackID = p_PriceListNo and h.Hotel = p_Hotel and h.Room = p_Room
    and h.Accom = p_Accom and h.Board = p_Board and h.CheckIn = p_CheckIn and h.Night = p_Night
    and h.Adult = p_HAdult and coalesce(h.ChdAgeG1, 0) = coalesce(p_Chd1, 0)
    and coalesce(h.ChdAgeG2, 0) = coalesce(p_Chd2, 0)
    and coalesce(h.ChdAgeG3, 0) = coalesce(p_Chd3, 0)
    and coalesce(h.ChdAgeG4, 0) = coalesce(p_Chd4, 0)
    and h.CreateDate <= p_SaleDate
    and s.SaleBegDate <= p_SaleDate and p_SaleDate <= s.SaleEndDate
  having count(*) > 0
$$;
