-- The back office of the Corvid feed tests (the clock stands at 2019-03-21 03:00:15). Markets
-- CZLUMOMAR, SKTAVIMAR, ILEXSK and ILEXCZ, each with an operator office and the agency user U1
-- ("Secret") of its agency AG1 (CZLUMOMAR), AG2, AG3, AG4; in AG1 also U2, expired a minute ago,
-- and U3, disabled. Hotel H1 (RecID 500, city Antalya of Turecko, 4*) with pictures 11 to 13,
-- rooms DBL, SGL, TRP, boards AI and HB, presentations in category GEN; hotel H2 without
-- pictures. Package PK1 (RecID 900) of CZLUMOMAR on sale until 2099-10-31.
update ParamSystem set Version = '5.1', WVersion = 'W7' where Market = '';
insert into Market (Code, Name, Lang, Cur) values
  ('CZLUMOMAR', 'Lumo CZ', 'CZ', 'CZK'), ('SKTAVIMAR', 'Tavi SK', 'SK', 'EUR'),
  ('ILEXSK', 'Ilex SK', 'SK', 'EUR'), ('ILEXCZ', 'Ilex CZ', 'CZ', 'CZK');
insert into Operator (Code) values ('LUMO');
insert into Office (Code, Name, Operator, Market) values
  ('OF1', 'Lumo Praha', 'LUMO', 'CZLUMOMAR'), ('OF2', 'Tavi Bratislava', 'LUMO', 'SKTAVIMAR'),
  ('OF3', 'Ilex Bratislava', 'LUMO', 'ILEXSK'), ('OF4', 'Ilex Praha', 'LUMO', 'ILEXCZ');
insert into Agency (Code, Name, Status, OprOffice, MainOffice, BlackList, WorkType, AgreeCheck)
  values ('AG1', 'Agency One', 'Y', 'OF1', '', 'N', 1, 1),
         ('AG2', 'Agency Two', 'Y', 'OF2', 'AG1', 'Y', 2, 0),
         ('AG3', 'Agency Three', 'Y', 'OF3', '', 'N', 1, 0),
         ('AG4', 'Agency Four', 'Y', 'OF4', '', 'N', 1, 0);
insert into AgencyUser (Agency, Code, Name, Pass, ExpDate, Status) values
  ('AG1', 'U1', 'User One', 'Secret', null, 'Y'),
  ('AG1', 'U2', 'User Two', 'Secret', '2019-03-21 02:59:15', 'Y'),
  ('AG1', 'U3', 'User Three', 'Secret', null, 'N'),
  ('AG2', 'U1', 'User One', 'Secret', '2019-03-21 03:01:15', 'Y'),
  ('AG3', 'U1', 'User One', 'Secret', null, 'Y'),
  ('AG4', 'U1', 'User One', 'Secret', null, 'Y');
insert into AgencyIP (Agency, IpNo) values ('AG1', '10.0.0.1'), ('AG1', '10.0.0.2');
insert into AgencyAgree (Agency, Status, BegDate, EndDate) values
  ('AG1', 'Y', '2019-01-01', '2019-12-31'), ('AG1', null, '2019-01-01', '2019-12-31');

insert into Location (RecID, Code, Name, ParentID, LocType, City, Town, CrtDate) values
  (10, 'TR', 'Turecko', null, 1, null, null, '2018-01-01'),
  (20, 'AYT', 'Antalya', 10, 3, 20, 0, '2018-01-01'),
  (30, 'PRG', 'Praha', null, 1, 30, 0, '2018-01-01');
insert into HotelCat (Code, Name) values ('4*', 'Four stars');
insert into Hotel (RecID, Code, Name, Location, Category) values
  (500, 'H1', 'Sun Beach', 20, '4*'), (501, 'H2', 'No Pictures', 20, '4*');
insert into HotelPict (RecID, Hotel, Picture, Category, Status) values
  (11, 'H1', 'a.jpg', 'Room', 'Y'), (12, 'H1', 'b.jpg', 'Pool', 'Y'),
  (13, 'H1', 'c.jpg', 'Beach', 'Y'), (14, 'H1', 'd.jpg', 'Old', 'N');
insert into HotelPictText (Hotel, PictID, Market, PictText, TextType, Status) values
  ('H1', 11, 'CZLUMOMAR', 'Pokoj', 'T', 'Y'), ('H1', 11, 'CZLUMOMAR', 'Pokoj 2', 'H', 'N'),
  ('H1', 12, 'SKTAVIMAR', 'Bazen', 'T', 'Y');
insert into LocalName (NameID, Lang, Name) values (4001, 'CZ', 'Dvoulůžkový pokoj');
insert into Room (Code, Name, NameID, DispNo) values
  ('DBL', 'Double', 4001, 1), ('SGL', 'Single', null, 2), ('TRP', 'Triple', null, null);
insert into RoomAccom (Code, Name) values ('2A', 'Two adults'), ('1A', 'One adult'),
  ('3A', 'Three adults');
insert into Board (Code, Name) values ('AI', 'All inclusive'), ('HB', 'Half board');
insert into HotelRoom (Hotel, Code) values ('H1', 'DBL'), ('H1', 'SGL'), ('H1', 'TRP'),
  ('H2', 'DBL');
insert into HotelBoard (Hotel, Code) values ('H1', 'AI'), ('H1', 'HB'), ('H2', 'AI');
insert into HotelAccom (Hotel, Room, Code, StdAdl, MaxAdl, MaxChd) values
  ('H1', 'DBL', '2A', 2, 3, 1), ('H1', 'SGL', '1A', 1, 1, 0), ('H1', 'TRP', '3A', 3, 4, 1),
  ('H2', 'DBL', '2A', 2, 2, 0);
insert into HotelTextCat (Code, Name) values ('GEN', '<b>General</b>'), ('LOC', 'Location');
insert into HotelPres (Hotel, Market, TextCat, TextType, PresText, CrtDate) values
  ('H1', 'CZLUMOMAR', 'GEN', 'H', '<p>sleva 20% na pokoj</p>', '2018-01-01'),
  ('H1', 'CZLUMOMAR', 'LOC', 'T', E'<p>Sea\r\n&nbsp;view%20room</p>', '2018-01-01'),
  ('H1', 'CZLUMOMAR', 'GEN', 'T', '', '2018-01-01'),
  ('H1', 'SKTAVIMAR', 'GEN', 'T', 'Slovensky text', '2018-01-01');
insert into HolPack (Code) values ('PK1'), ('PK2');
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, WebPub, WebPubDate, B2CPub, B2CPubDate,
                         ArrCity, DepCity, CalcDate, CrtDate)
  values (900, 'PK1', 'CZLUMOMAR', 'CZLUMOMAR', 'LUMO', '2019-01-01', '2099-10-31 00:00:00',
          '2019-05-01', '2099-12-31', 'Y', 'N', null, 1, '2019-01-01', 20, 30, '2019-02-01',
          '2019-01-15');
insert into CatPackMarket (CatPackID, Market) values (900, 'CZLUMOMAR');
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night) values
  (900, 1, 1, '2019-06-01', 7), (900, 1, 2, '2019-01-05', 7);
