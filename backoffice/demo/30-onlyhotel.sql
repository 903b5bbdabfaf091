-- The generator's part for the service-priced price lists (style 3, only hotel): demo.generate
-- calls it after the packages, price lines and occupancies exist. Every value is a hash of
-- (seed, table, row, field).
--
-- Every fifth generated package (p = 2, 7, 12, ... up to p_Packages: both markets; not the
-- group styles' further packages of a holiday package) sells the hotel only: its plans lose the
-- flight steps, its lines' departure flight is blank, and those of market RU have PackType 'O'.
-- Every package's lines get their services: the hotel (plan step 2, early booking paid as the
-- plan says), on the other packages the outward flight (step 1, DA 0) and the return (step 3,
-- DA 1), and one extra service whose early booking is paid on the odd packages only. Each hotel's
-- suite also has an occupancy of 12 adults.
create or replace function demo.GenerateOnlyHotel(p_Seed integer, p_Packages integer) returns void
language plpgsql as $$
begin
  truncate CatService, CatServiceNdx, CatServiceExt, CatServiceExtNdx, CatPackExtSer;

  update CatalogPack set PackType = case when Market = 'RU' then 'O' else PackType end
  where (RecID - 1000) % 5 = 2 and RecID <= 1000 + p_Packages;
  delete from CatPackPlan
  where Service = 'FLIGHT' and (CatPackID - 1000) % 5 = 2 and CatPackID <= 1000 + p_Packages;
  delete from HolPackPlan h using CatalogPack P
  where h.HolPack = P.HolPack and h.Service = 'FLIGHT' and (P.RecID - 1000) % 5 = 2
    and P.RecID <= 1000 + p_Packages;
  delete from HolPackSer h using CatalogPack P
  where h.HolPack = P.HolPack and h.Service = 'FLIGHT' and (P.RecID - 1000) % 5 = 2
    and P.RecID <= 1000 + p_Packages;
  update CatPriceP set DepFlight = ' '
  where (CatPackID - 1000) % 5 = 2 and CatPackID <= 1000 + p_Packages;

  insert into HotelAccomPax (Hotel, Room, Accom, Adult, ChdAgeG1, ChdAgeG2, ChdAgeG3, ChdAgeG4)
  select a.Hotel, a.Room, a.Code, 12, 0, 0, 0, 0 from HotelAccom a where a.Code = 'SUI';

  -- Services per package and hotel (HOTEL), per package (the flights); numbered per package.
  insert into CatService (CatPackID, RecNo, StepNo, ServiceType, Service, DA, SaleAdl,
                          SaleExtBed1, SaleExtBed2, SaleChdG1, SaleChdG2, SaleChdG3, SaleChdG4)
  select s.CatPackID, row_number() over (partition by s.CatPackID order by s.StepNo, s.Service),
         s.StepNo, s.ServiceType, s.Service, s.DA,
         demo.Amount(demo.Hash(p_Seed, 'CatService', s.CatPackID || '/' || s.Service, 1), 20, 120),
         demo.Amount(demo.Hash(p_Seed, 'CatService', s.CatPackID || '/' || s.Service, 2), 10, 60),
         case when s.ServiceType = 'HOTEL' then 0 end,
         demo.Amount(demo.Hash(p_Seed, 'CatService', s.CatPackID || '/' || s.Service, 3), 5, 40),
         demo.Amount(demo.Hash(p_Seed, 'CatService', s.CatPackID || '/' || s.Service, 4), 5, 40),
         null, null
  from (
    select distinct pa.CatPackID, 2 as StepNo, 'HOTEL' as ServiceType, pa.Hotel as Service,
           0 as DA
    from CatPriceA pa
    union all
    select P.RecID, f.StepNo, 'FLIGHT', f.Flight, f.DA
    from CatalogPack P
    cross join lateral (values (1, case when P.Market = 'DE' then 'XQ100' else 'SU200' end, 0),
                               (3, case when P.Market = 'DE' then 'XQ101' else 'SU201' end, 1))
                         f (StepNo, Flight, DA)
    where not ((P.RecID - 1000) % 5 = 2 and P.RecID <= 1000 + p_Packages)
  ) s;
  insert into CatServiceNdx (CatPackID, ServiceRecNo, CatPricePID)
  select pp.CatPackID, s.RecNo, pp.RecNo
  from CatPriceP pp
  join CatPriceA pa on pa.CatPackID = pp.CatPackID and pa.RecNo = pp.PriceAID
  join CatService s
    on s.CatPackID = pp.CatPackID and (s.ServiceType = 'FLIGHT' or s.Service = pa.Hotel);

  insert into CatServiceExt (CatPackID, RecNo, ServiceType, Code, SaleAdl, SaleChdG1, SaleChdG2,
                             SaleChdG3, SaleChdG4)
  select P.RecID, 1, 'INS', 'INS1',
         demo.Amount(demo.Hash(p_Seed, 'CatServiceExt', P.RecID::text, 1), 5, 25),
         demo.Amount(demo.Hash(p_Seed, 'CatServiceExt', P.RecID::text, 2), 2, 10), 0, null, null
  from CatalogPack P;
  insert into CatServiceExtNdx (CatPackID, ServiceExtRecNo, CatPricePID)
  select pp.CatPackID, 1, pp.RecNo from CatPriceP pp;
  insert into CatPackExtSer (CatPackID, ServiceType, Code, PayPasEB)
  select P.RecID, 'INS', 'INS1', case when P.RecID % 2 = 1 then 1 else 0 end from CatalogPack P;
end
$$;
