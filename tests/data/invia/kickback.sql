-- A kick-back: hotel offer 1 of season 1 (RU) for ABC1, for sale now, for check-ins in February
-- 2030, 25.00 per person in a base or used extra bed, in EUR; the adult price follows the price
-- by the same ratio:
--   501 1000.00 - 2 x 25 = 950.00, adults 475.00; 502 1300.00 - 3 x 25 = 1225.00, adults 471.15.
insert into HotelSeason (RecID, Hotel, Market) values (1, 'ABC1', 'RU');
insert into HotelNetPrice (SeasonID, Hotel, Room, Accom, Board, BegDate, EndDate) values
  (1, 'ABC1', 'DBL', 'STD', 'AI', '2030-01-01', '2030-12-31');
insert into HotelFeed (RecID, Hotel, Status, ForSale, SaleBegDate, SaleEndDate, BegDate, EndDate,
                       AccomDays, MinDay, MaxDay, Room, Board, SeasonID, CrtDate, PriceType,
                       CalcType, AdlPrice, SupPer, EBOpt, Cur) values
  (1, 'ABC1', 1, 1, '2030-01-01', '2030-12-31', '2030-02-01', '2030-02-28', '1111111', null,
   null, '', '', 1, '2029-12-01', 1, 0, 25.00, null, 0, 'EUR');
