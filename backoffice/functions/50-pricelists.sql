-- The back office's price-list view: its price lines by occupancy, priced.

-- One row per price line (CatPriceP) and occupancy of its room and accommodation
-- (HotelAccomPax), under the price tables' names: the keys (PriceListNo = the package, PriceAID
-- the header's record number, PRecNo the line's, HAPRecID the occupancy's), the line's values,
-- the occupancy (HAdult, HChdAgeG1..4), HotStatus (the header's Status), HotChdPrice (the
-- children's extras, dbo.HotChdCalc under the line's child rule: of the rules of its number that
-- fit the occupancy, 0 standing for any count, the one whose five counts read as one string are
-- greatest), CalcSalePrice (the line's SalePrice for its base beds, the first and second extra
-- bed when the occupancy has one or two extra adults, each group's children at the group's child
-- price, and HotChdPrice) and AccomFullName (the occupancy's label with the market's captions,
-- "2 Adl+1 Chd(2.00-11.99)").
create or replace view PriceListExtV as
select pa.CatPackID as PriceListNo, pa.RecNo as PriceAID, pp.RecNo as PRecNo,
       hap.RecID as HAPRecID, pa.Hotel, pa.Room, pa.Accom, pa.Board, pa.Adl, pp.CheckIn, pp.Night,
       pa.SaleCur as Cur, pp.SalePrice, pp.SaleAdl, pp.SaleExtBed1, pp.SaleExtBed2,
       pp.SaleChdG1, pp.SaleChdG2, pp.SaleChdG3, pp.SaleChdG4,
       pp.ChdG1Age1, pp.ChdG1Age2, pp.ChdG2Age1, pp.ChdG2Age2, pp.ChdG3Age1, pp.ChdG3Age2,
       pp.ChdG4Age1, pp.ChdG4Age2, pp.HotelChdRecNo, pp.HotSaleAdl, pp.HotSaleExtBed1,
       pp.HotSaleExtBed2, pp.DepFlight,
       hap.Adult as HAdult, k.K1 as HChdAgeG1, k.K2 as HChdAgeG2, k.K3 as HChdAgeG3,
       k.K4 as HChdAgeG4,
       pa.Status as HotStatus,
       (x.ChdG1Price + x.ChdG2Price + x.ChdG3Price + x.ChdG4Price)::numeric(18,2) as HotChdPrice,
       (coalesce(pp.SalePrice, 0)
       + case when hap.Adult - pa.Adl >= 1 then coalesce(pp.SaleExtBed1, 0) else 0 end
       + case when hap.Adult - pa.Adl >= 2 then coalesce(pp.SaleExtBed2, 0) else 0 end
       + k.K1 * coalesce(pp.SaleChdG1, 0) + k.K2 * coalesce(pp.SaleChdG2, 0)
       + k.K3 * coalesce(pp.SaleChdG3, 0) + k.K4 * coalesce(pp.SaleChdG4, 0)
       + x.ChdG1Price + x.ChdG2Price + x.ChdG3Price + x.ChdG4Price)::numeric(18,2) as CalcSalePrice,
       case when hap.Adult > 0 then hap.Adult::text || ' ' || c.AdlCap else '' end
       || case when k.K1 > 0 and pp.ChdG1Age2 > 0 then '+' || k.K1 || ' ' || c.ChdCap || '('
                    || coalesce(pp.ChdG1Age1, 0.00) || '-' || pp.ChdG1Age2 || ')' else '' end
       || case when k.K2 > 0 and pp.ChdG2Age2 > 0 then '+' || k.K2 || ' ' || c.ChdCap || '('
                    || coalesce(pp.ChdG2Age1, 0.00) || '-' || pp.ChdG2Age2 || ')' else '' end
       || case when k.K3 > 0 and pp.ChdG3Age2 > 0 then '+' || k.K3 || ' ' || c.ChdCap || '('
                    || coalesce(pp.ChdG3Age1, 0.00) || '-' || pp.ChdG3Age2 || ')' else '' end
       || case when k.K4 > 0 and pp.ChdG4Age2 > 0 then '+' || k.K4 || ' ' || c.ChdCap || '('
                    || coalesce(pp.ChdG4Age1, 0.00) || '-' || pp.ChdG4Age2 || ')' else '' end
         as AccomFullName
from CatPriceA pa
join CatPriceP pp on pp.CatPackID = pa.CatPackID and pp.PriceAID = pa.RecNo
join CatalogPack P on P.RecID = pa.CatPackID
join Hotel h on h.Code = pa.Hotel
join HotelAccomPax hap on hap.Hotel = pa.Hotel and hap.Room = pa.Room and hap.Accom = pa.Accom
cross join lateral (
  select coalesce(hap.ChdAgeG1, 0) as K1, coalesce(hap.ChdAgeG2, 0) as K2,
         coalesce(hap.ChdAgeG3, 0) as K3, coalesce(hap.ChdAgeG4, 0) as K4) k
cross join lateral (
  select coalesce((select pr.PLAdlCap from ParamPrice pr where pr.Market = P.Market), 'Adl')
           as AdlCap,
         coalesce((select pr.PLChdCap from ParamPrice pr where pr.Market = P.Market), 'Chd')
           as ChdCap) c
left join lateral (
  select r.*
  from CatHotelChd r
  where r.CatPackID = pa.CatPackID and r.RecNo = pp.HotelChdRecNo
    and (r.Adult = 0 or r.Adult = hap.Adult)
    and (r.ChdAgeG1 = 0 or r.ChdAgeG1 = k.K1) and (r.ChdAgeG2 = 0 or r.ChdAgeG2 = k.K2)
    and (r.ChdAgeG3 = 0 or r.ChdAgeG3 = k.K3) and (r.ChdAgeG4 = 0 or r.ChdAgeG4 = k.K4)
    and (r.ChdAgeG1 + r.ChdAgeG2 + r.ChdAgeG3 + r.ChdAgeG4 = 0
         or r.ChdAgeG1 + r.ChdAgeG2 + r.ChdAgeG3 + r.ChdAgeG4 = k.K1 + k.K2 + k.K3 + k.K4)
  order by (r.Adult::text || r.ChdAgeG1::text || r.ChdAgeG2::text || r.ChdAgeG3::text
            || r.ChdAgeG4::text) collate "C" desc nulls last, r.RecID
  limit 1) r on true
cross join lateral dbo.HotChdCalc(
  r.ChdG1PriceN1, r.ChdG1PriceN2, r.ChdG1PriceN3, r.ChdG1PriceN4,
  r.ChdG2PriceN1, r.ChdG2PriceN2, r.ChdG2PriceN3, r.ChdG2PriceN4,
  r.ChdG3PriceN1, r.ChdG3PriceN2, r.ChdG3PriceN3, r.ChdG3PriceN4,
  r.ChdG4PriceN1, r.ChdG4PriceN2, r.ChdG4PriceN3, r.ChdG4PriceN4,
  k.K1, k.K2, k.K3, k.K4, h.ChdCalcSale, coalesce(r.ChdG1Out, 'N'),
  pp.ChdG1Age1, pp.ChdG1Age2, pp.ChdG2Age1, pp.ChdG2Age2,
  pp.ChdG3Age1, pp.ChdG3Age2, pp.ChdG4Age1, pp.ChdG4Age2,
  pa.CatPackID, 0, 0, 0, 0) x;
