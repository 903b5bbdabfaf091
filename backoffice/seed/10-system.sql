-- A small seed: the client registration id on the empty market's row, and a few markets.
insert into ParamSystem (Market, CustomRegID) values
  ('', 'DEMO1'),
  ('DE', null),
  ('RU', null);

insert into Market (Code, Name, Lang, Cur) values
  ('DE', 'Deutschland', 'DE', 'EUR'),
  ('AT', 'Österreich', 'DE', 'EUR'),
  ('RU', 'Россия', 'RU', 'RUB'),
  ('TR', 'Türkiye', 'TR', 'TRY');

insert into ParamPrice (Market) values ('DE'), ('AT'), ('RU'), ('TR');
