-- session: Common
-- The saleable catalogue packages of a market: ready, published for the session's kind of agency,
-- on sale at Date, calculated since CalcDate, changed since MinRecordDate, sold in the market,
-- with a future check-in, not restricted to agencies or B2C partners; optional place filters.
select c.RecID as "RecID", c.HolPack as "HolPack", c.CatID as "CatID",
       coalesce(dbo.FindLocalName(c.NameID, cast(:Market as varchar)), c.Name) as "Name",
       c.NameS as "NameS", c.TargetMarket as "TargetMarket", c.SaleSPONo as "SaleSPONo",
       c.RevNo as "RevNo", c.RevDate as "RevDate", c.BegDate as "BegDate", c.EndDate as "EndDate",
       c.SaleBegDate as "SaleBegDate", c.SaleEndDate as "SaleEndDate", c.CalcDate as "CalcDate",
       c.PubDate as "PubDate", c.MinNight as "MinNight", c.MaxNight as "MaxNight",
       c.EBValid as "EBValid", c.DepCity as "DepCity", c.ArrCity as "ArrCity",
       (select coalesce(dbo.FindLocalName(d.NameID, cast(:Market as varchar)), d.Name)
        from Location d where d.RecID = c.DepCity) as "DepCityName",
       coalesce(dbo.FindLocalName(a.NameID, cast(:Market as varchar)), a.Name) as "ArrCityName",
       c.PasEBValid as "PasEBValid", c.PackType as "PackType", a.ParentID as "Country",
       c.SupDisCode as "SupDisCode", c.SupDisCodeB2C as "SupDisCodeB2C",
       s.PerVal as "SupDisB2CPerVal", s.Amount as "SupDisB2CAmount", s.Cur as "SupDisB2CCur",
       c.FlightClass as "FlightClass", c.CrtDate as "CrtDate", c.ChgDate as "ChgDate",
       coalesce(c.Allotment, 32000) as "Allotment", coalesce(c.Used, 0) as "Used"
from CatalogPack c
join Location a on a.RecID = c.ArrCity
left join lateral (select sd.PerVal, sd.Amount, sd.Cur from SupDis sd
                   where sd.Code = c.SupDisCodeB2C order by sd.RecID limit 1) s on true
where c.Ready = 'Y'
  and case when cast(:IsB2C as boolean)
           then c.WebPub = 'Y' and c.WebPubDate <= pg_temp.HbNow()
           else c.B2CPub = 1 and c.B2CPubDate <= pg_temp.HbNow() end
  and cast(:Date as timestamp) between c.SaleBegDate and c.SaleEndDate
  and c.EndDate >= cast(:Date as timestamp)
  and (cast(:CalcDate as timestamp) is null or c.CalcDate >= cast(:CalcDate as timestamp))
  and (cast(:MinRecordDate as timestamp) is null or c.CrtDate >= cast(:MinRecordDate as timestamp)
       or c.ChgDate >= cast(:MinRecordDate as timestamp))
  and c.TargetMarket = cast(:Market as varchar)
  and exists (select 1 from CatPackMarket pm
              where pm.CatPackID = c.RecID and pm.Market = cast(:Market as varchar))
  and exists (select 1 from HolPack hp where hp.Code = c.HolPack)
  and exists (select 1 from CatPriceP pp where pp.CatPackID = c.RecID
              and pp.CheckIn > pg_temp.HbNow())
  and not exists (select 1 from CatPackAgency ca where ca.CatPackID = c.RecID)
  and not exists (select 1 from CatPackB2C cb where cb.CatPackID = c.RecID)
  and (cast(:ArrCity as integer) is null or c.ArrCity = cast(:ArrCity as integer))
  and (cast(:DepCity as integer) is null or c.DepCity = cast(:DepCity as integer))
  and (cast(:Country as integer) is null or a.ParentID = cast(:Country as integer))
order by c.RecID
