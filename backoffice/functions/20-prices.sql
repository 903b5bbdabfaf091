-- Price functions of the back office used by the price-list templates.

-- The sum of a child rule's prices of one age group at the positions p_First to
-- p_First + p_Count - 1 (NULL prices as 0); 0 when the group counts no child or a position lies
-- beyond the fourth.
create or replace function dbo.ChdPositionSum(p_N1 numeric, p_N2 numeric, p_N3 numeric,
                                              p_N4 numeric, p_First integer, p_Count integer)
returns numeric
language sql immutable as $$
  select case
    when p_Count <= 0 or p_First + p_Count - 1 > 4 then 0::numeric
    else case when p_First <= 1 then coalesce(p_N1, 0) else 0 end
       + case when p_First <= 2 and p_First + p_Count - 1 >= 2 then coalesce(p_N2, 0) else 0 end
       + case when p_First <= 3 and p_First + p_Count - 1 >= 3 then coalesce(p_N3, 0) else 0 end
       + case when p_First + p_Count - 1 >= 4 then coalesce(p_N4, 0) else 0 end
  end
$$;

-- The amount of a price line that early-booking percentages apply to: the hotel part of the
-- line (CatPriceP of package p_PriceListNo and record number p_PRecNo) for the occupancy, that is
-- the base beds (at most p_Adl of the p_HAdult adults), the first and second extra adult (an
-- extra-bed price of 0 counts as the adult price) and the children of each age group with
-- children, each at the hotel sale price when the line has one, else at the sale price; plus the
-- children's extras p_HotChdPrice. An unknown line gives 0.
create or replace function dbo.ufn_GetEBAmountPL(
  p_PriceListNo integer, p_ARecNo integer, p_PRecNo integer, p_HAPRecID integer, p_Adl integer,
  p_ChdG1Age1 numeric, p_ChdG1Age2 numeric, p_ChdG2Age1 numeric, p_ChdG2Age2 numeric,
  p_ChdG3Age1 numeric, p_ChdG3Age2 numeric, p_ChdG4Age1 numeric, p_ChdG4Age2 numeric,
  p_HotelChdRecNo integer, p_ChdCalcSale integer, p_HAdult integer,
  p_HChdAgeG1 integer, p_HChdAgeG2 integer, p_HChdAgeG3 integer, p_HChdAgeG4 integer,
  p_Option integer, p_ClientID text, p_HotChdPrice numeric) returns numeric
language sql stable as $$
  select coalesce((
    select round(
        least(p_HAdult, p_Adl) * a.Adult
        + case when p_HAdult - p_Adl >= 1 then dbo.IfZero(a.Ext1, a.Adult) else 0 end
        + case when p_HAdult - p_Adl >= 2 then dbo.IfZero(a.Ext2, a.Adult) else 0 end
        + case when p_HChdAgeG1 > 0 then pp.SaleChdG1 * p_HChdAgeG1 else 0 end
        + case when p_HChdAgeG2 > 0 then pp.SaleChdG2 * p_HChdAgeG2 else 0 end
        + case when p_HChdAgeG3 > 0 then pp.SaleChdG3 * p_HChdAgeG3 else 0 end
        + case when p_HChdAgeG4 > 0 then pp.SaleChdG4 * p_HChdAgeG4 else 0 end
        + coalesce(p_HotChdPrice, 0), 2)
    from CatPriceP pp
    cross join lateral (select coalesce(pp.HotSaleAdl, pp.SaleAdl) as Adult,
                               coalesce(pp.HotSaleExtBed1, pp.SaleExtBed1) as Ext1,
                               coalesce(pp.HotSaleExtBed2, pp.SaleExtBed2) as Ext2) a
    where pp.CatPackID = p_PriceListNo and pp.RecNo = p_PRecNo), 0)
$$;

-- The rate that converts an amount in p_FromCur into p_ToCur on p_Date: 1 for one currency,
-- else rate(from) / rate(to), each the latest CurRate on or before the date of the market, else of
-- the market ''. NULL without a rate or when the divisor is 0. The demo keeps one kind of rate,
-- so p_RateKind and p_Option change nothing.
create or replace function dbo.ufn_Exchange(p_Date timestamp, p_FromCur text, p_ToCur text,
                                            p_RateKind integer, p_Option integer, p_Market text)
returns numeric
language sql stable as $$
  select case when p_FromCur = p_ToCur then 1::numeric
         else (select f.Rate from CurRate f
               where f.Cur = p_FromCur and f.Market in (coalesce(p_Market, ''), '')
                 and f.RateDate <= p_Date
               order by f.Market = coalesce(p_Market, '') desc, f.RateDate desc limit 1)
              / nullif((select t.Rate from CurRate t
                        where t.Cur = p_ToCur and t.Market in (coalesce(p_Market, ''), '')
                          and t.RateDate <= p_Date
                        order by t.Market = coalesce(p_Market, '') desc, t.RateDate desc limit 1), 0)
         end
$$;

-- The hotel kick-back of a price row. Price type 0: p_SupPer % of the hotel part (base beds,
-- the used extra beds at the hotel sale prices, the children's extras) together with the hotel
-- special-offer total; price type 1: the adult price (already in the sale currency) per person
-- in a base or used extra bed, per night when p_CalcType is 1; any other type 0.
create or replace function dbo.Calc_HotKickBack_PS(
  p_HotSaleAdl numeric, p_HotSaleExtBed1 numeric, p_HotSaleExtBed2 numeric,
  p_PriceType integer, p_CalcType integer, p_AdlPrice numeric, p_SupPer numeric, p_Cur text,
  p_Night integer, p_Adl integer, p_ExtBed1 integer, p_ExtBed2 integer,
  p_PriceListNo integer, p_PRecNo integer, p_HotChdPrice numeric, p_SaleCur text,
  p_ClientID text, p_SpoHotelTot numeric) returns numeric
language sql immutable as $$
  select case p_PriceType
    when 0 then round(coalesce(p_SupPer, 0)
                      * (coalesce(p_HotSaleAdl, 0) * p_Adl
                         + coalesce(p_HotSaleExtBed1, 0) * p_ExtBed1
                         + coalesce(p_HotSaleExtBed2, 0) * p_ExtBed2
                         + coalesce(p_HotChdPrice, 0) + coalesce(p_SpoHotelTot, 0)) / 100, 2)
    when 1 then round(p_AdlPrice * (p_Adl + p_ExtBed1 + p_ExtBed2)
                      * case when p_CalcType = 1 then p_Night else 1 end, 2)
    else 0::numeric
  end
$$;

-- The children's extras of an occupancy under a package's child rule, per age group: the rule's
-- prices (p_GnNk: group n, position k; NULL as 0) at the positions the group's children take.
-- p_ChdCalcSale sets the order of the groups: 0 counts positions from group 1 up, 1 from group 4
-- down; any other value gives no extras. With order 1, group 1 counts one child less unless
-- p_ChdG1Out is 'N'. A group whose upper age p_ChdGnAge2 is 0 (group 4: 0 or NULL) has no extra,
-- nor has a child beyond the fourth position. The price list number and the last four arguments
-- are part of the back office's interface and change nothing here.
create or replace function dbo.HotChdCalc(
  p_G1N1 numeric, p_G1N2 numeric, p_G1N3 numeric, p_G1N4 numeric,
  p_G2N1 numeric, p_G2N2 numeric, p_G2N3 numeric, p_G2N4 numeric,
  p_G3N1 numeric, p_G3N2 numeric, p_G3N3 numeric, p_G3N4 numeric,
  p_G4N1 numeric, p_G4N2 numeric, p_G4N3 numeric, p_G4N4 numeric,
  p_Chd1 integer, p_Chd2 integer, p_Chd3 integer, p_Chd4 integer,
  p_ChdCalcSale integer, p_ChdG1Out text,
  p_ChdG1Age1 numeric, p_ChdG1Age2 numeric, p_ChdG2Age1 numeric, p_ChdG2Age2 numeric,
  p_ChdG3Age1 numeric, p_ChdG3Age2 numeric, p_ChdG4Age1 numeric, p_ChdG4Age2 numeric,
  p_PriceListNo integer, p_Opt1 integer, p_Opt2 integer, p_Opt3 integer, p_Opt4 integer)
returns table (ChdG1Price numeric, ChdG2Price numeric, ChdG3Price numeric, ChdG4Price numeric)
language sql stable as $$
  select case when p_ChdCalcSale not in (0, 1) or p_ChdG1Age2 = 0 then 0::numeric
              else dbo.ChdPositionSum(p_G1N1, p_G1N2, p_G1N3, p_G1N4, f.First1, c.Cnt1) end,
         case when p_ChdCalcSale not in (0, 1) or p_ChdG2Age2 = 0 then 0::numeric
              else dbo.ChdPositionSum(p_G2N1, p_G2N2, p_G2N3, p_G2N4, f.First2, c.Cnt2) end,
         case when p_ChdCalcSale not in (0, 1) or p_ChdG3Age2 = 0 then 0::numeric
              else dbo.ChdPositionSum(p_G3N1, p_G3N2, p_G3N3, p_G3N4, f.First3, c.Cnt3) end,
         case when p_ChdCalcSale not in (0, 1) or coalesce(p_ChdG4Age2, 0) = 0 then 0::numeric
              else dbo.ChdPositionSum(p_G4N1, p_G4N2, p_G4N3, p_G4N4, f.First4, c.Cnt4) end
  from (select coalesce(p_Chd1, 0)
               - case when coalesce(p_Chd1, 0) > 0 and p_ChdCalcSale <> 0
                           and coalesce(p_ChdG1Out, 'N') <> 'N' then 1 else 0 end as Cnt1,
               coalesce(p_Chd2, 0) as Cnt2, coalesce(p_Chd3, 0) as Cnt3,
               coalesce(p_Chd4, 0) as Cnt4) c
  cross join lateral (
    select case when p_ChdCalcSale = 0 then 1
                else 1 + coalesce(p_Chd4, 0) + coalesce(p_Chd3, 0) + c.Cnt2 end as First1,
           case when p_ChdCalcSale = 0 then 1 + c.Cnt1
                else 1 + coalesce(p_Chd4, 0) + coalesce(p_Chd3, 0) end as First2,
           case when p_ChdCalcSale = 0 then 1 + c.Cnt1 + c.Cnt2
                else 1 + coalesce(p_Chd4, 0) end as First3,
           case when p_ChdCalcSale = 0 then 1 + c.Cnt1 + c.Cnt2 + c.Cnt3 else 1 end as First4) f
$$;
