-- What the TourIndex price list of the period fixture's hotels needs besides tests/data/periods/
-- base.sql: the hotels' place and category, and their room, occupancy and board, so that each
-- price line of package 4711 gives a document (ANT01's stays 2024-06-01 to 09-30, ANT02's 06-01
-- to 06-30).
insert into Location (RecID, Code, Name, NameID, ParentID, LocType) values
  (2, 'TR', 'Turkey', null, null, 1), (21, 'ANT', 'Antalya', null, 2, 3);
insert into HotelCat (Code, Name) values ('4*', 'Four stars');
update Hotel set Location = 21, Category = '4*', ChdCalcSale = 0;
insert into Room (Code, Name) values ('DBL', 'Double');
insert into RoomAccom (Code, Name) values ('2A', 'Two adults');
insert into Board (Code, Name) values ('HB', 'Half board');
insert into HotelRoom (Hotel, Code, VisiblePL, VisibleXML)
  select Code, 'DBL', 'Y', 1 from Hotel;
insert into HotelBoard (Hotel, Code, VisiblePL, VisibleXML)
  select Code, 'HB', null, null from Hotel;
insert into HotelAccom (Hotel, Room, Code, MaxAdl, MaxChd)
  select Code, 'DBL', '2A', 3, 2 from Hotel;
insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult)
  select RecID, Code, 'DBL', '2A', 2 from Hotel;
