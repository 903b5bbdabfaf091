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

-- The special-offer values of one price row (a line's check-in, nights, hotel, room,
-- accommodation and board with an occupancy of p_HAdult adults, p_Adl of them in base beds, and
-- p_Chd1..p_Chd4 children by age group).
--
-- p_Mode 0: one row, always. The package offer is the best value (latest RegDate, then Agency,
-- AgencyGrp, SaleResource, the value's Room and Accom, the hotel condition's Service, HotCat and
-- HotLocation, the flight condition's Service, the value's RecID, all descending) of an offer of
-- the package p_PriceListNo or of every package of its holiday package (PriceListNo 0), on sale
-- at p_SaleDate, sold through no agency, whose reservation range, week days and value row fit
-- the check-in and whose value row fits the nights, room and accommodation (empty fits all),
-- whose hotel condition (if any) names the hotel, its city and category or leaves them open and
-- whose flight condition (if any) is empty or names p_DepFlight; a NULL departure flight has
-- none. The hotel offer is the first CatHotelSpo row of the package for exactly this row and
-- occupancy, computed by p_SaleDate, whose offer belongs to the package, is on sale then and fits
-- the check-in and its week day (latest RegDate, Agency, AgencyGrp, SaleResource, ProcID).
-- SpoPer is the package offer's; the per-bed values add both offers (the hotel offer's group
-- totals per child of the group, with two places); FlightTot is the package offer for the row's beds and children,
-- HotelTot the hotel offer's; PEBValidForFlight and PEBValidForHotel are the offers' PasEBValid.
-- Without an offer its values are 0 and its validity 1.
--
-- p_Mode 2: the sums of every CatHotelSpo row of the package for that hotel, room,
-- accommodation, board, check-in, nights and occupancy, computed by p_SaleDate, whose offer is on
-- sale then: the per-bed values, the group totals, HotelTot (the adult value for each of the
-- p_Adl base beds, the extra beds the occupancy uses and the groups it has children in), SpoPer
-- and FlightTot 0, PEBValidForFlight 1 and PEBValidForHotel 0 when any of the offers excludes
-- early booking. No such row: no row.
--
-- Any other mode: no row. The option, return flight and client arguments are part of the back
-- office's interface and change nothing here.
create or replace function dbo.PLSpoVals(
  p_Mode integer, p_PriceListNo integer, p_SaleDate timestamp, p_CheckIn timestamp,
  p_Night integer, p_Hotel text, p_Room text, p_Accom text, p_Board text, p_Adl integer,
  p_HAdult integer, p_Chd1 integer, p_Chd2 integer, p_Chd3 integer, p_Chd4 integer,
  p_HotelCity integer, p_HotCat text, p_Option integer, p_DepFlight text, p_RetFlight text,
  p_ClientID text)
returns table (SpoPer numeric, AdlVal numeric, ExtB1Val numeric, ExtB2Val numeric,
               ChdGrp1Val numeric, ChdGrp2Val numeric, ChdGrp3Val numeric, ChdGrp4Val numeric,
               FlightTot numeric, HotelTot numeric, PEBValidForFlight smallint,
               PEBValidForHotel smallint)
language sql stable as $$
  select coalesce(po.SpoPer, 0),
         coalesce(po.AdlVal, 0) + coalesce(ho.Adl, 0),
         coalesce(po.ExtB1Val, 0) + coalesce(ho.EBed1, 0),
         coalesce(po.ExtB2Val, 0) + coalesce(ho.EBed2, 0),
         round(coalesce(po.ChdGrp1Val, 0)
               + coalesce(ho.ChdG1, 0) / case when p_Chd1 > 0 then p_Chd1 else 1 end, 2),
         round(coalesce(po.ChdGrp2Val, 0)
               + coalesce(ho.ChdG2, 0) / case when p_Chd2 > 0 then p_Chd2 else 1 end, 2),
         round(coalesce(po.ChdGrp3Val, 0)
               + coalesce(ho.ChdG3, 0) / case when p_Chd3 > 0 then p_Chd3 else 1 end, 2),
         round(coalesce(po.ChdGrp4Val, 0)
               + coalesce(ho.ChdG4, 0) / case when p_Chd4 > 0 then p_Chd4 else 1 end, 2),
         coalesce(coalesce(po.AdlVal, 0) * p_Adl
                  + case when p_HAdult - p_Adl >= 1 then coalesce(po.ExtB1Val, 0) else 0 end
                  + case when p_HAdult - p_Adl >= 2 then coalesce(po.ExtB2Val, 0) else 0 end
                  + case when p_Chd1 > 0 then coalesce(po.ChdGrp1Val, 0) * p_Chd1 else 0 end
                  + case when p_Chd2 > 0 then coalesce(po.ChdGrp2Val, 0) * p_Chd2 else 0 end
                  + case when p_Chd3 > 0 then coalesce(po.ChdGrp3Val, 0) * p_Chd3 else 0 end
                  + case when p_Chd4 > 0 then coalesce(po.ChdGrp4Val, 0) * p_Chd4 else 0 end, 0),
         coalesce(coalesce(ho.Adl, 0) * p_Adl
                  + case when p_HAdult - p_Adl >= 1 then coalesce(ho.EBed1, 0) else 0 end
                  + case when p_HAdult - p_Adl >= 2 then coalesce(ho.EBed2, 0) else 0 end
                  + case when p_Chd1 > 0 then coalesce(ho.ChdG1, 0) else 0 end
                  + case when p_Chd2 > 0 then coalesce(ho.ChdG2, 0) else 0 end
                  + case when p_Chd3 > 0 then coalesce(ho.ChdG3, 0) else 0 end
                  + case when p_Chd4 > 0 then coalesce(ho.ChdG4, 0) else 0 end, 0),
         coalesce(po.PasEBValid, 1::smallint), coalesce(ho.PasEBValid, 1::smallint)
  from (select 1) one
  left join lateral (
    select v.SpoPer, v.AdlVal, v.ExtB1Val, v.ExtB2Val, v.ChdGrp1Val, v.ChdGrp2Val, v.ChdGrp3Val,
           v.ChdGrp4Val, s.PasEBValid
    from CatalogPack cp
    join CatPriceSPO s
      on s.HolPack = cp.HolPack and (s.PriceListNo = cp.RecID or s.PriceListNo = 0)
    join CatPriceSPOVal v on v.SpoID = s.RecID
    left join CatPriceSPOSer hc on hc.SpoID = s.RecID and hc.SpoValID = v.RecID and hc.ST = 0
    left join CatPriceSPOSer fc on fc.SpoID = s.RecID and fc.SpoValID = v.RecID and fc.ST = 1
    where cp.RecID = p_PriceListNo and p_DepFlight is not null
      and s.SaleBegDate <= p_SaleDate and p_SaleDate <= s.SaleEndDate
      and s.ResBegDate <= p_CheckIn and p_CheckIn <= s.ResEndDate
      and pg_catalog.substr(s.ValDays, extract(isodow from p_CheckIn)::int, 1) = '1'
      and coalesce(s.Agency, '') = '' and coalesce(s.AgencyGrp, '') = ''
      and v.CheckIn1 <= p_CheckIn and p_CheckIn <= v.CheckIn2
      and p_Night between coalesce(v.MinNight, 0) and coalesce(v.MaxNight, 999)
      and (coalesce(v.Room, '') = '' or v.Room = p_Room)
      and (coalesce(v.Accom, '') = '' or v.Accom = p_Accom)
      and (hc.SpoID is null
           or ((coalesce(hc.Service, '') = '' or hc.Service = p_Hotel)
               and (hc.HotLocation is null or hc.HotLocation = p_HotelCity)
               and (coalesce(hc.HotCat, '') = '' or hc.HotCat = p_HotCat)))
      and (fc.SpoID is null or coalesce(fc.Service, '') = '' or fc.Service = p_DepFlight)
    order by s.RegDate desc nulls last, s.Agency collate "C" desc nulls last,
             s.AgencyGrp collate "C" desc nulls last, s.SaleResource collate "C" desc nulls last,
             v.Room collate "C" desc nulls last, v.Accom collate "C" desc nulls last,
             hc.Service collate "C" desc nulls last, hc.HotCat collate "C" desc nulls last,
             hc.HotLocation desc nulls last, fc.Service collate "C" desc nulls last, v.RecID desc
    limit 1) po on true
  left join lateral (
    select h.Adl, h.EBed1, h.EBed2, h.ChdG1, h.ChdG2, h.ChdG3, h.ChdG4, s.PasEBValid
    from CatHotelSpo h
    join CatPriceSPO s on s.RecID = h.SpoID
    where h.CatPackID = p_PriceListNo and h.Hotel = p_Hotel and h.Room = p_Room
      and h.Accom = p_Accom and h.Board = p_Board and h.CheckIn = p_CheckIn
      and h.Night = p_Night and h.Adult = p_HAdult
      and coalesce(h.ChdAgeG1, 0) = coalesce(p_Chd1, 0)
      and coalesce(h.ChdAgeG2, 0) = coalesce(p_Chd2, 0)
      and coalesce(h.ChdAgeG3, 0) = coalesce(p_Chd3, 0)
      and coalesce(h.ChdAgeG4, 0) = coalesce(p_Chd4, 0)
      and h.CreateDate <= p_SaleDate and s.PriceListNo = p_PriceListNo
      and s.SaleBegDate <= p_SaleDate and p_SaleDate <= s.SaleEndDate
      and s.ResBegDate <= p_CheckIn and p_CheckIn <= s.ResEndDate
      and pg_catalog.substr(s.ValDays, extract(isodow from p_CheckIn)::int, 1) = '1'
    order by s.RegDate desc nulls last, s.Agency collate "C" desc nulls last,
             s.AgencyGrp collate "C" desc nulls last, s.SaleResource collate "C" desc nulls last,
             h.ProcID desc nulls last, h.RecID
    limit 1) ho on true
  where p_Mode = 0
  union all
  select 0::numeric, sum(coalesce(h.Adl, 0)), sum(coalesce(h.EBed1, 0)),
         sum(coalesce(h.EBed2, 0)), sum(coalesce(h.ChdG1, 0)), sum(coalesce(h.ChdG2, 0)),
         sum(coalesce(h.ChdG3, 0)), sum(coalesce(h.ChdG4, 0)), 0::numeric,
         sum(coalesce(h.Adl, 0) * p_Adl
             + case when p_HAdult - p_Adl >= 1 then coalesce(h.EBed1, 0) else 0 end
             + case when p_HAdult - p_Adl >= 2 then coalesce(h.EBed2, 0) else 0 end
             + case when p_Chd1 > 0 then coalesce(h.ChdG1, 0) else 0 end
             + case when p_Chd2 > 0 then coalesce(h.ChdG2, 0) else 0 end
             + case when p_Chd3 > 0 then coalesce(h.ChdG3, 0) else 0 end
             + case when p_Chd4 > 0 then coalesce(h.ChdG4, 0) else 0 end),
         1::smallint, min(s.PasEBValid)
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
