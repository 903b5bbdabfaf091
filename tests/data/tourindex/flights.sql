-- On top of base.sql: the flights of package 12345 (holiday package HP1, departure city Berlin,
-- arrival city Antalya). Step 1 (type 1, on the check-in day) has two included flights, XQ100
-- and XQ200, and an excluded XQ999; step 3 (type 2, on the day of return) has XQ101; step 2 is
-- the hotel. Check-ins of the package's lines: 2030-06-01 (7 and 14 nights) and 2030-06-08
-- (7 nights), so the return days are 2030-06-08 and 2030-06-15. XQ200 does not fly on
-- 2030-06-08; XQ101 also flies on 2030-06-22, which no line uses.
update CatalogPack set DepCity = 10, ArrCity = 20;
insert into Location (RecID, Code, Name, NameID, ParentID, LocType) values
  (1, 'DE', 'Germany', 101, null, 1),
  (10, 'BER', 'Berlin', 110, 1, 2),
  (20, 'AYT', 'Antalya', 120, 2, 2);
insert into LocalName (NameID, Lang, Name) values
  (110, 'RU', 'Берлин'), (120, 'DE', 'Antalya (Türkei)'), (601, 'DE', 'Sonne <Air>'),
  (701, 'DE', 'Flughafen "Tegel"');
insert into AirLine (Code, Name, NameID, CarCode) values ('XQ', 'Sun & Air', 601, 'XQ');
insert into Airport (Code, Name, NameID, Location) values
  ('TXL', 'Tegel', 701, 10), ('AYT', 'Antalya Airport', null, 20);
insert into Flight (Code, AirLine, DepAir, ArrAir, DepCity, ArrCity) values
  ('XQ100', 'XQ', 'TXL', 'AYT', 10, 20),
  ('XQ200', 'XQ', 'TXL', 'AYT', 10, 20),
  ('XQ101', 'XQ', 'AYT', 'TXL', 20, 10),
  ('XQ999', 'XQ', 'TXL', 'AYT', 10, 20);
insert into FlightDay (FlightNo, FlyDate, DepTime, ArrTime) values
  ('XQ100', '2030-06-01', '08:30', '12:45'), ('XQ100', '2030-06-08', '08:30', '12:45'),
  ('XQ200', '2030-06-01', '21:05', '01:20'),
  ('XQ101', '2030-06-08', '14:00', '16:10'), ('XQ101', '2030-06-15', '14:00', '16:10'),
  ('XQ101', '2030-06-22', '14:00', '16:10'),
  ('XQ999', '2030-06-01', '06:00', '10:00');
insert into HolPackPlan (HolPack, StepNo, StepType, Service) values
  ('HP1', 1, 1, 'FLIGHT'), ('HP1', 2, 1, 'HOTEL'), ('HP1', 3, 2, 'FLIGHT');
insert into HolPackSer (HolPack, StepNo, Service, ServiceItem, IncPack) values
  ('HP1', 1, 'FLIGHT', 'XQ100', 'Y'), ('HP1', 1, 'FLIGHT', 'XQ200', 'Y'),
  ('HP1', 1, 'FLIGHT', 'XQ999', 'N'), ('HP1', 2, 'HOTEL', 'ABC1', 'Y'),
  ('HP1', 3, 'FLIGHT', 'XQ101', 'Y');
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl) values
  (12345, 1, 2, '2030-06-01', 14, 90.00),
  (12345, 1, 3, '2030-06-08', 7, 110.00);
