-- Demo data for the group styles: hotels and holiday packages priced by several catalogue
-- packages. demo.generate calls it once the packages, prices and rules are in place.

-- Adds, beside package p (RecID 1000 + p, 1 .. p_Packages), further packages of the same holiday
-- package that sell the same hotels and price lines at other prices:
--   p % 8 = 2: package 1000 + p_Packages + p, of the same market and operator (a newer price
--              list of the same lines: they replace p's), and package 1000 + 2 * p_Packages + p
--              in the other market (DE for RU, RU for DE) and of operator OP2, whose stays are
--              one night longer (lines of their own, beside the others in one group's list);
--   p % 8 = 6: package 1000 + p_Packages + p, of the same market and operator OP2 (its lines
--              replace p's in the list of p's group).
-- So a group (hotel, holiday package, market, operator) may share its price list with other
-- groups, and one group may be priced by two packages. Each new package copies p's plan, price
-- headers and child rules (not its agencies); its prices are p's scaled by a factor from the
-- hash of (seed, package).
create or replace function demo.GenerateMerlinX(p_Seed integer, p_Packages integer)
returns void
language plpgsql as $$
declare
  v_K integer;
begin
  create temporary table pg_temp.MerlinXCopy as
  select 1000 + p as Source, 1000 + p_Packages * k + p as Target, k,
         1 + (demo.Hash(p_Seed, 'MerlinX', (1000 + p_Packages * k + p)::text, 1) % 20) / 100.0
           as Factor
  from generate_series(1, p_Packages) p
  cross join generate_series(1, 2) k
  where (p % 8 = 2) or (p % 8 = 6 and k = 1);

  for v_K in 1 .. 2 loop
    create temporary table pg_temp.MerlinXPack as
    select P.* from CatalogPack P join pg_temp.MerlinXCopy c on c.Source = P.RecID and c.k = v_K;
    update pg_temp.MerlinXPack P
    set RecID = c.Target,
        Market = case when c.k = 2 then case P.Market when 'RU' then 'DE' else 'RU' end
                      else P.Market end,
        TargetMarket = case when c.k = 2 then case P.Market when 'RU' then 'DE' else 'RU' end
                            else P.TargetMarket end,
        Operator = case when c.k = 2 or c.Source % 8 = 6 then 'OP2' else P.Operator end
    from pg_temp.MerlinXCopy c where c.Source = P.RecID and c.k = v_K;
    insert into CatalogPack select * from pg_temp.MerlinXPack;

    insert into CatPackPlan (CatPackID, StepNo, Service, PayPasEB)
    select c.Target, pl.StepNo, pl.Service, pl.PayPasEB
    from CatPackPlan pl join pg_temp.MerlinXCopy c on c.Source = pl.CatPackID and c.k = v_K;

    create temporary table pg_temp.MerlinXA as
    select pa.* from CatPriceA pa join pg_temp.MerlinXCopy c on c.Source = pa.CatPackID and c.k = v_K;
    update pg_temp.MerlinXA pa set CatPackID = c.Target
    from pg_temp.MerlinXCopy c where c.Source = pa.CatPackID and c.k = v_K;
    insert into CatPriceA select * from pg_temp.MerlinXA;

    create temporary table pg_temp.MerlinXP as
    select pp.* from CatPriceP pp join pg_temp.MerlinXCopy c on c.Source = pp.CatPackID and c.k = v_K;
    update pg_temp.MerlinXP pp
    set CatPackID = c.Target, Night = case when c.k = 2 then pp.Night + 1 else pp.Night end,
        SalePrice = round(pp.SalePrice * c.Factor, 2),
        SaleAdl = round(pp.SaleAdl * c.Factor, 2), SaleExtBed1 = round(pp.SaleExtBed1 * c.Factor, 2),
        SaleExtBed2 = round(pp.SaleExtBed2 * c.Factor, 2),
        SaleChdG1 = round(pp.SaleChdG1 * c.Factor, 2), SaleChdG2 = round(pp.SaleChdG2 * c.Factor, 2),
        SaleChdG3 = round(pp.SaleChdG3 * c.Factor, 2)
    from pg_temp.MerlinXCopy c where c.Source = pp.CatPackID and c.k = v_K;
    insert into CatPriceP select * from pg_temp.MerlinXP;

    insert into CatHotelChd (CatPackID, RecNo, Adult, ChdAgeG1, ChdAgeG2, ChdAgeG3, ChdAgeG4,
                             ChdG1PriceN1, ChdG1PriceN2, ChdG1PriceN3, ChdG1PriceN4,
                             ChdG2PriceN1, ChdG2PriceN2, ChdG2PriceN3, ChdG2PriceN4,
                             ChdG3PriceN1, ChdG3PriceN2, ChdG3PriceN3, ChdG3PriceN4,
                             ChdG4PriceN1, ChdG4PriceN2, ChdG4PriceN3, ChdG4PriceN4, ChdG1Out)
    select c.Target, r.RecNo, r.Adult, r.ChdAgeG1, r.ChdAgeG2, r.ChdAgeG3, r.ChdAgeG4,
           r.ChdG1PriceN1, r.ChdG1PriceN2, r.ChdG1PriceN3, r.ChdG1PriceN4,
           r.ChdG2PriceN1, r.ChdG2PriceN2, r.ChdG2PriceN3, r.ChdG2PriceN4,
           r.ChdG3PriceN1, r.ChdG3PriceN2, r.ChdG3PriceN3, r.ChdG3PriceN4,
           r.ChdG4PriceN1, r.ChdG4PriceN2, r.ChdG4PriceN3, r.ChdG4PriceN4, r.ChdG1Out
    from CatHotelChd r join pg_temp.MerlinXCopy c on c.Source = r.CatPackID and c.k = v_K
    order by c.Target, r.RecID;

    drop table pg_temp.MerlinXPack, pg_temp.MerlinXA, pg_temp.MerlinXP;
  end loop;

  drop table pg_temp.MerlinXCopy;
end
$$;
