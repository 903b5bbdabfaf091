-- On top of base.sql: consecutive runs. Header 2 sells the same room, accommodation and board
-- as header 1 with other age bounds; header 3 sells board BB in US dollars. For 2 adults:
--   header 1 (group 1 aged 2.00-11.99): 2030-06-01 and 2030-06-15, 100.00 -> 200.00
--   header 2 (group 1 aged 2.00-6.99): 2030-06-08, 110.00 -> 220.00
--   header 3 (BB, USD, no ages): 2030-06-01, 80.00 -> 160.00
-- In price order (board, check-in) the ages change at 06-08 and back at 06-15: three Room
-- elements, the first and the third alike; the currency changes with board BB: a second
-- PriceList.
update CatPriceP set ChdG1Age1 = 2, ChdG1Age2 = 11.99;
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, Status) values
  (12345, 2, 'ABC1', 'DBL', '2A', 'HB', 2, 'EUR', 1),
  (12345, 3, 'ABC1', 'DBL', '2A', 'BB', 2, 'USD', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl, ChdG1Age1,
                       ChdG1Age2) values
  (12345, 1, 2, '2030-06-15', 7, 100.00, 2, 11.99),
  (12345, 2, 3, '2030-06-08', 7, 110.00, 2, 6.99),
  (12345, 3, 4, '2030-06-01', 7, 80.00, null, null);
insert into Board (Code, Name) values ('BB', 'Bed & breakfast');
insert into HotelBoard (Hotel, Code, VisiblePL, VisibleXML) values ('ABC1', 'BB', 'Y', 1);
