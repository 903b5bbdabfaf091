-- On top of base.sql: occupancies and their labels with the captions of market DE ("Erw.",
-- "Kind"). The line (2 base beds) prices an adult at 100.00, the first extra adult at 0.00
-- (so at the adult price), the second at 70.00, a child of group 1 (2.00-11.99) at 40.00 and
-- of group 2 (12.00-15.99) at 60.00; group 3 has no ages and no price. No child rule.
--   occupancy 5: no adult, 1 child of group 1: 40.00, "+1 Kind(2.00-11.99)"
--   occupancy 1: 2 adults: 200.00
--   occupancy 6: 2 adults, one child each of groups 1 and 2: 200 + 40 + 60 = 300.00
--   occupancy 7: 2 adults and a child of group 3: its price is NULL, so is the row's price
--     (the attribute is left out); group 3 has no upper age, so the label shows no child
--   occupancy 2: 3 adults: 200 + 100 = 300.00
--   occupancy 3: 4 adults: 200 + 100 + 70 = 370.00
--   occupancy 4: 10 adults: not priced
-- Order within the date: adults, then the children of groups 4, 3, 2, 1.
update ParamPrice set PLAdlCap = 'Erw.', PLChdCap = 'Kind' where Market = 'DE';
update CatPriceP set SaleExtBed1 = 0, SaleExtBed2 = 70, SaleChdG1 = 40, SaleChdG2 = 60,
                     ChdG1Age1 = 2, ChdG1Age2 = 11.99, ChdG2Age1 = 12, ChdG2Age2 = 15.99;
insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult, ChdAgeG1, ChdAgeG2, ChdAgeG3) values
  (2, 'ABC1', 'DBL', '2A', 3, 0, 0, 0), (3, 'ABC1', 'DBL', '2A', 4, 0, 0, 0),
  (4, 'ABC1', 'DBL', '2A', 10, 0, 0, 0), (5, 'ABC1', 'DBL', '2A', 0, 1, 0, 0),
  (6, 'ABC1', 'DBL', '2A', 2, 1, 1, 0), (7, 'ABC1', 'DBL', '2A', 2, 0, 0, 1);
