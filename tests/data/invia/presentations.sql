-- Presentations of ABC1 in RU: facilities Spa (FacNo 2) and Pool (1), entered out of order;
-- presentation 7, an HTML text "a]]>b" of category ROOMS, named "Номера" in RU; beside it texts
-- that stay out: the general text, a plain text (T), one of market DE, one of another hotel.
insert into Facility (RecId, Name) values (1, 'Pool'), (2, 'Spa');
insert into HotelFacility (Hotel, FacNo) values ('ABC1', 2), ('ABC1', 1), ('XYZ9', 1);
insert into HotelTextCat (Code, Name, NameID) values
  ('ROOMS', 'Rooms', 8001), ('GENERAL', 'General', 8002);
insert into LocalName (NameID, Lang, Name) values (8001, 'RU', 'Номера');
insert into HotelPres (RecID, Hotel, Market, TextCat, TextType, PresTextLUMO) values
  (7, 'ABC1', 'RU', 'ROOMS', 'H', 'a]]>b'),
  (8, 'ABC1', 'RU', 'GENERAL', 'H', 'general'),
  (9, 'ABC1', 'RU', 'ROOMS', 'T', 'plain'),
  (10, 'ABC1', 'DE', 'ROOMS', 'H', 'german'),
  (11, 'XYZ9', 'RU', 'ROOMS', 'H', 'other hotel');
