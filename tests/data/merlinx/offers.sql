-- Special offers: packages 1001 and 3001 (market UA, board HB, the same check-in and stay) both
-- have offers; both lines depart on flight FL1. Offer 1 of package 1001 takes 10 %: its
-- prices become adults 450.00, extra beds 270.00 and 180.00, children of group 1 90.00, and
-- the offer price 501 900.00, 502 1170.00, 503 990.00, 504 1350.00 (the price before, 1000.00
-- and so on, stays as OldSalePrice). Package 3001 has no offer of its own: its key differs from
-- 1001's only in the price list, and its lines keep their prices (1000.00 and so on).
update CatalogPack set PLSpoExists = 1;
update CatPriceP set DepFlight = 'FL1';
insert into Board (Code, Name) values ('HB', 'Half board');
insert into HotelBoard (Hotel, Code, VisiblePL, VisibleXML) values ('ABC1', 'HB', 'Y', 1);
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, PackType, PasEBValid, PLSpoExists, FlightClass)
  values (3001, 'PK01', 'UA', 'UA', 'OP1', '2030-01-01', '2030-12-31', '2030-02-01',
          '2030-03-31', 'Y', 'P', 'N', 1, 'ECO');
insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, ExtBed, Chd, SaleCur,
                       Status) values
  (3001, 1, 'ABC1', 'DBL', 'STD', 'HB', 2, 2, 1, 'EUR', 1);
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SalePrice, SaleAdl,
                       SaleExtBed1, SaleExtBed2, SaleChdG1, ChdG1Age1, ChdG1Age2, DepFlight)
  values (3001, 1, 11, '2030-02-14', 7, 1000.00, 500.00, 300.00, 200.00, 100.00, 2, 12, 'FL1');
insert into CatPriceSPO (RecID, PriceListNo, HolPack, SaleBegDate, SaleEndDate, ResBegDate,
                         ResEndDate, ValDays, RegDate, PasEBValid) values
  (1, 1001, 'PK01', '2030-01-01', '2030-12-31', '2030-02-01', '2030-03-31', '1111111',
   '2029-12-01', 1);
insert into CatPriceSPOVal (SpoID, Room, Accom, CheckIn1, CheckIn2, SpoPer, AdlVal) values
  (1, '', '', '2030-02-01', '2030-03-31', -10, 0);
