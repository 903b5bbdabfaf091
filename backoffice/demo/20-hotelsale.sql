-- The generator's part for G7, hotel sales and the allotment cache (demo.generate calls it after
-- the packages, seasons and hotels exist). Every value is a hash of (seed, table, row, field).
--
-- A tenth of the packages move to market HOLLAND (the G7 price list's market); every season gets
-- a range around the base date, and the odd hotels take part in hotel sales with two or three
-- season markets (DE, RU and, for every third hotel, AT), their seasons' HotelSaleChk 1, 0 or
-- NULL; the sale hotels have special offers and offer details on sale around the base date (some
-- details not ready); the allotment cache's marks hold flags 1, 0, NULL and duplicates.
create or replace function demo.GenerateHotelSale(p_Seed integer, p_Base timestamp)
returns void
language plpgsql as $$
declare
  v_Hotels integer;
begin
  truncate HotelSpo, SpoHotelDet, OHotelSalePriceLog, HotelSalePrice, CacheAllotHotel,
           CacheHotelAllot restart identity;
  select count(*) into v_Hotels from Hotel;

  update CatalogPack set Market = 'HOLLAND', TargetMarket = 'HOLLAND' where RecID % 10 = 4;

  update Hotel h set HotelSaleChk = case when h.RecID % 2 = 1 then 1 else 0 end;
  insert into HotelSeason (RecID, Hotel, Market)
  select 2 * v_Hotels + h.RecID, h.Code, 'AT' from Hotel h where h.RecID % 3 = 0;
  update HotelSeason s
  set BegDate = p_Base - interval '30 days', EndDate = p_Base + interval '1 year',
      HotelSaleChk = (array[1, 1, 0, null])[1 + demo.Hash(p_Seed, 'HotelSeason', s.RecID::text, 1) % 4];

  insert into HotelSpo (RecID, Hotel, SpoType, SaleFromDate, SaleToDate)
  select (h.RecID - 1) * 2 + i, h.Code, 1 + demo.Hash(p_Seed, 'HotelSpo', h.Code || '/' || i, 1) % 5,
         p_Base - (demo.Hash(p_Seed, 'HotelSpo', h.Code || '/' || i, 2) % 20) * interval '1 day',
         p_Base + (demo.Hash(p_Seed, 'HotelSpo', h.Code || '/' || i, 3) % 60 - 5) * interval '1 day'
  from Hotel h cross join generate_series(1, 2) i
  where h.HotelSaleChk = 1;
  insert into SpoHotelDet (RecID, Hotel, SaleBegDate, SaleEndDate, Ready)
  select h.RecID, h.Code, p_Base - interval '7 days', p_Base + interval '90 days',
         case when h.RecID % 4 = 3 then 'N' else 'Y' end
  from Hotel h where h.HotelSaleChk = 1;

  insert into CacheAllotHotel (Hotel, Rebuild)
  select h.Code, (array[1, 0, null])[1 + demo.Hash(p_Seed, 'CacheAllotHotel', h.Code, 1) % 3]
  from Hotel h
  union all
  select h.Code, 1 from Hotel h where h.RecID % 5 = 0;

  perform setval(pg_get_serial_sequence('hotelspo', 'recid'),
                 greatest(1, (select max(RecID) from HotelSpo)));
  perform setval(pg_get_serial_sequence('spohoteldet', 'recid'),
                 greatest(1, (select max(RecID) from SpoHotelDet)));
end
$$;
