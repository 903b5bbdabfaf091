-- The Corvid feed's part of the demo back office, dated from today: markets CZLUMOMAR,
-- SKTAVIMAR and ILEXSK, each with an agency user U1 (password "demo"), hotels CV01 and CV02 with
-- pictures, rooms, boards and presentations, and the packages CVPK1 and CVPK2 on sale in every
-- market. The demo's archives (backoffice/demo/corvid/*.xml) price these hotels.
update ParamSystem set Version = '5.1', WVersion = 'W7' where coalesce(Market, '') = '';
insert into Market (Code, Name, Lang, Cur) values
  ('CZLUMOMAR', 'Lumo CZ', 'CZ', 'CZK'), ('SKTAVIMAR', 'Tavi SK', 'SK', 'EUR'),
  ('ILEXSK', 'Ilex SK', 'SK', 'EUR')
  on conflict (Code) do nothing;
insert into Operator (Code) values ('CVOP');
insert into Office (Code, Name, Operator, Market) values
  ('CVOF1', 'Lumo Praha', 'CVOP', 'CZLUMOMAR'), ('CVOF2', 'Tavi Bratislava', 'CVOP', 'SKTAVIMAR'),
  ('CVOF3', 'Ilex Bratislava', 'CVOP', 'ILEXSK');
insert into Agency (Code, Name, Status, OprOffice, MainOffice, BlackList, WorkType, AgreeCheck)
  values ('CVAG1', 'Lumo web', 'Y', 'CVOF1', '', 'N', 1, 0),
         ('CVAG2', 'Tavi web', 'Y', 'CVOF2', '', 'N', 1, 0),
         ('CVAG3', 'Ilex web', 'Y', 'CVOF3', '', 'N', 1, 0);
insert into AgencyUser (Agency, Code, Name, Pass, ExpDate, Status) values
  ('CVAG1', 'U1', 'Feed', 'demo', null, 'Y'), ('CVAG2', 'U1', 'Feed', 'demo', null, 'Y'),
  ('CVAG3', 'U1', 'Feed', 'demo', null, 'Y');

insert into Location (RecID, Code, Name, ParentID, LocType, City, Town, CrtDate) values
  (970010, 'CVTR', 'Turecko', null, 1, null, null, localtimestamp(0)),
  (970020, 'CVAY', 'Antalya', 970010, 3, 970020, 0, localtimestamp(0));
insert into Hotel (Code, Name, Location, Category) values
  ('CV01', 'Sun Resort', 970020, '4*'), ('CV02', 'Sea Garden', 970020, '4*');
insert into HotelPict (Hotel, Picture, Category, Status)
  select h.Code, p.Picture, 'Hotel', 'Y' from Hotel h
  cross join (values ('front.jpg'), ('pool.jpg')) p (Picture) where h.Code like 'CV0%';
insert into Room (Code, Name, DispNo) values ('CDBL', 'Double room', 1), ('CSGL', 'Single room', 2);
insert into RoomAccom (Code, Name) values ('C2A', 'Two adults'), ('C1A', 'One adult');
insert into Board (Code, Name) values ('CAI', 'All inclusive'), ('CHB', 'Half board');
insert into HotelRoom (Hotel, Code) select h.Code, r.Code from Hotel h
  cross join (values ('CDBL'), ('CSGL')) r (Code) where h.Code like 'CV0%';
insert into HotelBoard (Hotel, Code) select h.Code, b.Code from Hotel h
  cross join (values ('CAI'), ('CHB')) b (Code) where h.Code like 'CV0%';
insert into HotelAccom (Hotel, Room, Code, StdAdl, MaxAdl, MaxChd)
  select h.Code, a.Room, a.Accom, a.StdAdl, a.MaxAdl, 1 from Hotel h
  cross join (values ('CDBL', 'C2A', 2, 3), ('CSGL', 'C1A', 1, 1)) a (Room, Accom, StdAdl, MaxAdl)
  where h.Code like 'CV0%';
insert into HotelTextCat (Code, Name) values ('CVGEN', '<b>General</b>');
insert into HotelPres (Hotel, Market, TextCat, TextType, PresText, CrtDate)
  select h.Code, m.Market, 'CVGEN', 'H',
         '<p>' || h.Name || ': beach, pools and 20% off the second week</p>', localtimestamp(0)
  from Hotel h cross join (values ('CZLUMOMAR'), ('SKTAVIMAR'), ('ILEXSK')) m (Market)
  where h.Code like 'CV0%';
insert into HolPack (Code) values ('CVPK1'), ('CVPK2');
insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate, SaleEndDate,
                         BegDate, EndDate, Ready, WebPub, WebPubDate, B2CPub, B2CPubDate, ArrCity,
                         CrtDate)
  select 970000 + row_number() over (), p.Code, m.Market, m.Market, 'CVOP',
         dbo.DateOnly(localtimestamp) - interval '30 days',
         dbo.DateOnly(localtimestamp) + interval '200 days',
         dbo.DateOnly(localtimestamp) + interval '30 days',
         dbo.DateOnly(localtimestamp) + interval '365 days', 'Y', 'N', null, 1,
         dbo.DateOnly(localtimestamp) - interval '30 days', 970020, localtimestamp(0)
  from (values ('CVPK1'), ('CVPK2')) p (Code)
  cross join (values ('CZLUMOMAR'), ('SKTAVIMAR'), ('ILEXSK')) m (Market);
insert into CatPackMarket (CatPackID, Market)
  select RecID, TargetMarket from CatalogPack where HolPack like 'CVPK%';
insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night)
  select RecID, 1, 1, dbo.DateOnly(localtimestamp) + interval '60 days', 7 from CatalogPack
  where HolPack like 'CVPK%';
