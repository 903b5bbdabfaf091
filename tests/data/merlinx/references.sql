-- Reference lists: the package departs from Moscow (31, in Russia 3, Russian name "Москва") and
-- arrives in Side; its holiday package flies out on FL1 (step 1, on the check-in day) and back
-- on FL2 (step 2, on the day of return), both included; FL1 flies on 2030-02-14, FL2 on
-- 2030-02-21 (the day of return of the 7-night stay). The room is in room group DR, the board
-- in no group.
--   Countries 2, 3; Cities 21, 31; Airlines XQ; Airports SVO (Moscow) and AYT (Side); Flights
--   FL1 (Departure: it leaves from the package's departure city) and FL2 (Arrival), each with
--   its one fly date.
insert into Location (RecID, Code, Name, NameID, ParentID, LocType) values
  (3, 'RU', 'Russia', null, null, 1),
  (31, 'MOW', 'Moscow', 131, 3, 3);
insert into LocalName (NameID, Lang, Name) values (131, 'RU', 'Москва');
update CatalogPack set DepCity = 31, ArrCity = 21;
insert into HolPackPlan (HolPack, StepNo, StepType, Service) values ('PK01', 2, 2, 'FLIGHT');
insert into HolPackSer (HolPack, StepNo, Service, ServiceItem, IncPack) values
  ('PK01', 1, 'FLIGHT', 'FL1', 'Y'),
  ('PK01', 2, 'FLIGHT', 'FL2', 'Y');
insert into AirLine (Code, Name, NameID, CarCode) values ('XQ', 'Sun Express', null, 'XQ');
insert into Airport (Code, Name, NameID, Location) values
  ('SVO', 'Sheremetyevo', null, 31),
  ('AYT', 'Antalya', null, 21);
insert into Flight (Code, AirLine, DepAir, ArrAir, DepCity, ArrCity) values
  ('FL1', 'XQ', 'SVO', 'AYT', 31, 21),
  ('FL2', 'XQ', 'AYT', 'SVO', 21, 31);
insert into FlightDay (FlightNo, FlyDate, DepTime, ArrTime) values
  ('FL1', '2030-02-14', '08:00', '12:30'),
  ('FL2', '2030-02-21', '14:00', '18:45');
insert into GrpRoom (Code, Name, NameID) values ('DR', 'Double rooms', null);
insert into GrpRoomDet (GrpCode, Room) values ('DR', 'DBL');
