-- Kick-backs: two hotel offers of season 1 (RU) for ABC1, for sale now, for check-ins in
-- February 2030, 10.00 (offer 2, room '') and 20.00 (offer 1, room NULL) per person in a base or
-- used extra bed, in EUR. An empty room ranks above a NULL one: offer 2 applies.
--   501 1000.00 - 2 x 10 = 980.00; 502 1300.00 - 3 x 10 = 1270.00;
--   503 1100.00 - 2 x 10 = 1080.00; 504 1500.00 - 4 x 10 = 1460.00.
insert into HotelSeason (RecID, Hotel, Market) values (1, 'ABC1', 'RU');
insert into HotelNetPrice (SeasonID, Hotel, Room, Accom, Board, BegDate, EndDate) values
  (1, 'ABC1', 'DBL', 'STD', 'AI', '2030-01-01', '2030-12-31');
insert into HotelFeed (RecID, Hotel, Status, ForSale, SaleBegDate, SaleEndDate, BegDate, EndDate,
                       AccomDays, MinDay, MaxDay, Room, Board, SeasonID, CrtDate, PriceType,
                       CalcType, AdlPrice, SupPer, EBOpt, Cur) values
  (1, 'ABC1', 1, 1, '2030-01-01', '2030-12-31', '2030-02-01', '2030-02-28', '1111111', null,
   null, null, '', 1, '2029-12-01', 1, 0, 20.00, null, 0, 'EUR'),
  (2, 'ABC1', 1, 1, '2030-01-01', '2030-12-31', '2030-02-01', '2030-02-28', '1111111', null,
   null, '', '', 1, '2029-12-01', 1, 0, 10.00, null, 0, 'EUR');
