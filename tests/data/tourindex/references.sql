-- On top of base.sql and flights.sql: the reference lists. Three lines of header 1 for 2 adults:
--   2030-06-01, 7 nights: 2 x 100.00 = 200.00 (UKey 12345-1-1-1)
--   2030-06-01, 14 nights: 2 x 90.00 = 180.00 (12345-1-2-1)
--   2030-06-08, 7 nights: 2 x 110.00 = 220.00 (12345-1-3-1)
-- Countries: the hotel's (Turkey), those of the departure city Berlin (Germany, no Russian
-- name) and of the arrival city Antalya (Turkey). Cities: Side, Berlin (Russian name),
-- Antalya (a German name only, so no Name). The hotel's name holds U+0001, which the document
-- leaves out; its local name in the market DE is "Sonne & Meer "Side"". DBL is in two room
-- groups, HB in one board group.
update Hotel set Name = 'Sun ' || chr(1) || '& Sea', NameID = 300;
insert into LocalName (NameID, Lang, Name) values
  (300, 'DE', 'Sonne & Meer "Side"'), (401, 'DE', 'Doppelzimmer'), (410, 'DE', 'Meerblick'),
  (420, 'RU', 'Полупансион');
update Room set NameID = 401 where Code = 'DBL';
insert into GrpRoom (Code, Name, NameID) values ('STD', 'Standard', null), ('SEA', 'Sea view', 410);
insert into GrpRoomDet (GrpCode, Room) values ('STD', 'DBL'), ('SEA', 'DBL');
insert into GrpBoard (Code, Name, NameID) values ('HBX', 'Half board <all>', 420);
insert into GrpBoardDet (GrpCode, Board) values ('HBX', 'HB');
