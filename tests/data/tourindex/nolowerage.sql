-- On top of base.sql: child groups without a lower age (groups 1 and 4: NULL), with the
-- captions '' for adults and "Kid" for children. A missing lower age is written as 0.00 in the
-- label, in every group. Adults at 100.00, a child of group 1 (to 1.99) at 10.00 and of group 4
-- (to 17.99) at 40.00; no child rule.
--   occupancy 2: 2 adults, a child of group 1: 200 + 10 = 210.00, "2 +1 Kid(0.00-1.99)"
--   occupancy 3: 2 adults, a child of group 4: 200 + 40 = 240.00, "2 +1 Kid(0.00-17.99)"
update ParamPrice set PLAdlCap = '', PLChdCap = 'Kid' where Market = 'DE';
update CatPriceP set SaleChdG1 = 10, SaleChdG4 = 40, ChdG1Age1 = null, ChdG1Age2 = 1.99,
                     ChdG4Age1 = null, ChdG4Age2 = 17.99;
delete from HotelAccomPax;
insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult, ChdAgeG1, ChdAgeG2, ChdAgeG3,
                           ChdAgeG4) values
  (2, 'ABC1', 'DBL', '2A', 2, 1, 0, 0, 0), (3, 'ABC1', 'DBL', '2A', 2, 0, 0, 0, 1);
