-- On top of base.sql: what is never priced. Market DE allows at most 2 adults in an
-- accommodation and 14 nights, and sets no child limit. Priced: header 1's line 1 (2030-06-01,
-- 7 nights, 200.00) and line 5 (2030-06-01, 14 nights, 2 x 95.00 = 190.00). Not priced:
--   header 1: line 2 checks in yesterday, line 3 has no nights, line 4 has 21 nights
--   header 2: room SUI hidden from price lists; header 3: room FAM hidden from XML;
--   header 4: board AI hidden from price lists; header 5: Status NULL (this template prices
--   Status 1 only); header 6: accommodation 3A for 3 adults; header 7: accommodation 2C without
--   a child capacity; header 8: another hotel
update ParamSystem set HbQM_XMLMaxAdl = 2, HbQM_XMLMaxChd = null, HbQM_XMLMaxNight = 14
where Market = 'DE';
update HotelAccom set MaxAdl = 2;
insert into Hotel (RecID, Code, Name, Location, Category) values (2, 'XYZ9', 'Other', 21, '4*');
insert into HotelRoom (Hotel, Code, VisiblePL, VisibleXML) values
  ('ABC1', 'SUI', 'N', 1), ('ABC1', 'FAM', null, 0), ('XYZ9', 'DBL', null, null);
insert into HotelBoard (Hotel, Code, VisiblePL, VisibleXML) values
  ('ABC1', 'AI', 'N', null), ('XYZ9', 'HB', null, null);
insert into HotelAccom (Hotel, Room, Code, MaxAdl, MaxChd) values
  ('ABC1', 'SUI', '2A', 2, 0), ('ABC1', 'FAM', '2A', 2, 0), ('ABC1', 'DBL', '3A', 3, 0),
  ('ABC1', 'DBL', '2C', 2, null), ('XYZ9', 'DBL', '2A', 2, 0);
insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult) values
  (2, 'ABC1', 'SUI', '2A', 2), (3, 'ABC1', 'FAM', '2A', 2), (4, 'ABC1', 'DBL', '3A', 2),
  (5, 'ABC1', 'DBL', '2C', 2), (6, 'XYZ9', 'DBL', '2A', 2);
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, Status) values
  (12345, 2, 'ABC1', 'SUI', '2A', 'HB', 2, 'EUR', 1),
  (12345, 3, 'ABC1', 'FAM', '2A', 'HB', 2, 'EUR', 1),
  (12345, 4, 'ABC1', 'DBL', '2A', 'AI', 2, 'EUR', 1),
  (12345, 5, 'ABC1', 'DBL', '2A', 'HB', 2, 'EUR', null),
  (12345, 6, 'ABC1', 'DBL', '3A', 'HB', 2, 'EUR', 1),
  (12345, 7, 'ABC1', 'DBL', '2C', 'HB', 2, 'EUR', 1),
  (12345, 8, 'XYZ9', 'DBL', '2A', 'HB', 2, 'EUR', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl) values
  (12345, 1, 2, '2030-01-14', 7, 100), (12345, 1, 3, '2030-06-01', null, 100),
  (12345, 1, 4, '2030-06-01', 21, 100), (12345, 1, 5, '2030-06-01', 14, 95),
  (12345, 2, 6, '2030-06-01', 7, 100), (12345, 3, 7, '2030-06-01', 7, 100),
  (12345, 4, 8, '2030-06-01', 7, 100), (12345, 5, 9, '2030-06-01', 7, 100),
  (12345, 6, 10, '2030-06-01', 7, 100), (12345, 7, 11, '2030-06-01', 7, 100),
  (12345, 8, 12, '2030-06-01', 7, 100);
