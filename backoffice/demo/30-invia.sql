-- The generator's part for the INVIA price lists (demo.generate calls it after the hotels,
-- packages and special offers exist). Every value is a hash of (seed, table, row, field).
--
-- Eight facilities (names with "&", quotes and "<"), of which the hotels whose RecID is not a
-- multiple of 3 offer about half; the two package categories with local names (LUX in DE and RU,
-- STD in DE only); the offer values' boards: HB for every fourth value, '' for the next, NULL
-- for the others (NULL or '' = every board); one agency group. The presentations with "]]>",
-- Cyrillic and U+0001 are the general generator's.
create or replace function demo.GenerateINVIA(p_Seed integer) returns void
language plpgsql as $$
begin
  truncate Facility, HotelFacility, HolPackCat, GrpAgencyDet restart identity;

  insert into Facility (RecId, Name) values
    (1, 'Pool'), (2, 'Spa & wellness'), (3, 'Wi-Fi "free"'), (4, 'Fitness'), (5, 'Kids club'),
    (6, 'Beach <private>'), (7, 'Parking'), (8, 'Sauna');
  insert into HotelFacility (Hotel, FacNo)
  select h.Code, f.RecId
  from Hotel h cross join Facility f
  where h.RecID % 3 <> 0 and demo.Hash(p_Seed, 'HotelFacility', h.Code || '/' || f.RecId, 1) % 2 = 0;

  insert into HolPackCat (Code, Name, NameID) values
    ('LUX', 'Luxury', 95001), ('STD', 'Standard package', 95002);
  insert into LocalName (NameID, Lang, Name) values
    (95001, 'DE', 'Luxusreise'), (95001, 'RU', 'Люкс'), (95002, 'DE', 'Pauschal');

  update CatPriceSPOVal
  set Board = case RecID % 4 when 2 then 'HB' when 3 then '' end;

  insert into GrpAgencyDet (GrpCode, Agency) values ('AGG1', 'AG1');
  perform setval(pg_get_serial_sequence('facility', 'recid'), (select max(RecId) from Facility));
end
$$;
