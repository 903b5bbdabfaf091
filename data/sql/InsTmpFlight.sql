-- session: PriceListCommon
-- Fills pg_temp.Flights with the flights of package :CatPackID: the included FLIGHT services of
-- its holiday package, on each date a price line uses them (the check-in for a step of type 1,
-- else the day of return) and the flight flies. Names are local in the package's market where
-- the back office has them; Direction tells whether the flight leaves the package's departure
-- city. Names come through the session's look-up cache.
insert into pg_temp.Flights (Flight, DepAir, ArrAir, DepCity, ArrCity, Date, DepTime, ArrTime,
                             AirLine, AirLineName, LatinAirLineName, AirLineCarCode, Airport,
                             AirPortName, LatinAirPortName, AirportCity, AirportCityCode,
                             AirportCityName, AirportCityLatinName, Direction)
select distinct f.Code, f.DepAir, f.ArrAir,
       pg_temp.LocationName(f.DepCity), pg_temp.LocationName(f.ArrCity),
       fd.FlyDate, to_char(fd.DepTime, 'HH24:MI:SS'), to_char(fd.ArrTime, 'HH24:MI:SS'),
       f.AirLine, coalesce(pg_temp.LocalName(al.NameID, P.Market), al.Name), al.Name, al.CarCode,
       f.DepAir, coalesce(pg_temp.LocalName(ap.NameID, P.Market), ap.Name), ap.Name,
       ap.Location, loc.Code, coalesce(pg_temp.LocalName(loc.NameID, P.Market), loc.Name),
       loc.Name,
       case when P.DepCity = f.DepCity then 'Departure' else 'Arrival' end
from CatalogPack P
join HolPackSer s on s.HolPack = P.HolPack and s.Service = 'FLIGHT' and s.IncPack = 'Y'
left join HolPackPlan pl on pl.HolPack = s.HolPack and pl.StepNo = s.StepNo
join Flight f on f.Code = s.ServiceItem
join (select distinct pp.CheckIn, pp.Night from CatPriceP pp
      where pp.CatPackID = cast(:CatPackID as integer)) d on true
join FlightDay fd
  on fd.FlightNo = f.Code
 and fd.FlyDate = case when pl.StepType = 1 then d.CheckIn
                       else d.CheckIn + d.Night * interval '1 day' end
left join AirLine al on al.Code = f.AirLine
left join Airport ap on ap.Code = f.DepAir
left join Location loc on loc.RecID = ap.Location
where P.RecID = cast(:CatPackID as integer)
