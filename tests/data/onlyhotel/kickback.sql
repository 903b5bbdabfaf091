-- On top of base.sql: a hotel kick-back of season 1 (market DE, a net price for DBL/2A/HB all
-- summer): 10.00 USD per person in a base or used extra bed. Rates: EUR 1; USD 2 from
-- 2030-01-01 and 4 from 2030-01-15 06:00 (before the clock's time, after midnight). The list
-- takes today's rate, 2: 20.00 per person.
--   1 adult: 20.00 -> 980.00; 12 adults (base bed and two extra beds): 60.00 -> 1440.00;
--   1 adult and a child: 20.00 -> 1130.00
insert into CurRate (Market, Cur, RateDate, Rate) values
  ('', 'EUR', '2030-01-01', 1), ('', 'USD', '2030-01-01', 2), ('', 'USD', '2030-01-15 06:00', 4);
insert into HotelSeason (RecID, Hotel, Market) values (1, 'ABC1', 'DE');
insert into HotelNetPrice (SeasonID, Hotel, Room, Accom, Board, BegDate, EndDate) values
  (1, 'ABC1', 'DBL', '2A', 'HB', '2030-05-01', '2030-10-31');
insert into HotelFeed (RecID, Hotel, Status, ForSale, SaleBegDate, SaleEndDate, BegDate, EndDate,
                       AccomDays, MinDay, MaxDay, Room, Board, SeasonID, CrtDate, PriceType,
                       CalcType, AdlPrice, SupPer, EBOpt, Cur) values
  (21, 'ABC1', 1, 1, '2030-01-01', '2030-12-31', '2030-06-01', '2030-06-07', '1111111', 1, 14,
   null, null, 1, '2029-12-01', 1, 0, 10, null, 0, 'USD');
