-- Publication settings per style: mixed flags, the Hb search flag on style 6 only, and market
-- lists of several codes or none. Style 1 (the demo's) includes early booking with no filter.
insert into HbQMXMLExpParams (StyleNo, IncPEB, B2B, B2C, HbS, Market) values
  (1,  true,  false, false, false, ''),
  (2,  true,  true,  false, false, 'DE,AT,CH'),
  (3,  false, false, true,  false, ''),
  (4,  true,  false, false, false, 'RU'),
  (5,  true,  true,  true,  false, ''),
  (6,  false, false, false, true,  'DE'),
  (7,  true,  false, true,  false, 'DE,AT'),
  (8,  false, false, false, false, ''),
  (9,  false, false, false, false, ''),
  (10, false, true,  false, false, 'DE,AT,CH'),
  (11, false, false, false, false, '');
