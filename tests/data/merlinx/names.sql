-- Names that XML must carry: the hotel's Russian name (Cyrillic, as character references), a
-- room name holding U+0001 (left out of the document) and the hotel's "&" (escaped).
insert into LocalName (NameID, Lang, Name) values (201, 'RU', 'Солнце');
update Hotel set NameID = 201;
update Room set Name = 'Dou' || chr(1) || 'ble';
